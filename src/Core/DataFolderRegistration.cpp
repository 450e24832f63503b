/*
 * Stores the path of the common documents folder as a registry value under HKEY_LOCAL_MACHINE, and
 * deletes that value again. Registering looks the folder up first, so a failed lookup returns
 * before the key is created or written. Unregistering removes the value alone and leaves the key
 * standing.
 */
#include "DataFolderRegistration.h"

#include "CRegistry2.h"
#include "CommonDocuments.h"
#include "ScopedKey.h"


namespace AdvancedEntrySilent {
namespace {

Verdict NotWritable(const char* detail)
{
    return VerdictOf(Outcome::KeyNotWritable, detail);
}

}  // namespace

Verdict RegisterDataFolder(HWND owner)
{
    Folder folder;
    if (const StepFailure failure = FindCommonDocuments(owner, folder))
        return VerdictOf(*failure);
    CRegistry2 registry;
    if (!registry.CreatePath(HKEY_LOCAL_MACHINE, kKeyPath))
        return NotWritable("the key could not be created");
    // SetKeyValue leaves LastResult alone when it cannot open the key, so a
    // value no registry call gives tells that case apart.
    constexpr LONG kNotOpened = -1;
    registry.LastResult = kNotOpened;
    registry.SetKeyValue(HKEY_LOCAL_MACHINE, kKeyPath, kValueName, folder.Ansi->c_str());
    if (registry.LastResult == kNotOpened)
        return NotWritable("the key could not be opened");
    if (registry.LastResult != ERROR_SUCCESS)
        return VerdictOfError(Outcome::KeyNotWritable, nullptr, registry.LastResult);
    Verdict stored;
    stored.Outcome = Outcome::Stored;
    // Moved out only now, as SetKeyValue above still reads the string through c_str().
    stored.Detail = std::move(*folder.Ansi);
    return stored;
}

Verdict UnregisterDataFolder()
{
    ScopedKey key;
    // RegDeleteValueA needs KEY_SET_VALUE; KEY_WOW64_32KEY selects the 32-bit view even in a
    // 64-bit process.
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, key.Receive());
    if (result == ERROR_FILE_NOT_FOUND)
        return VerdictOf(Outcome::Unregistered);
    if (result != ERROR_SUCCESS)
        return VerdictOfError(Outcome::KeyNotWritable, nullptr, result);
    result = RegDeleteValueA(key.Get(), kValueName);
    key.Close();
    // A missing value counts as removed, like a missing key above, so a repeated run succeeds
    // again.
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
        return VerdictOfError(Outcome::KeyNotWritable, nullptr, result);
    return VerdictOf(Outcome::Unregistered);
}

}  // namespace AdvancedEntrySilent
