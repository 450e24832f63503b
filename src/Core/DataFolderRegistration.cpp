#include "DataFolderRegistration.h"

#include "CRegistry2.h"
#include "CommonDocuments.h"
#include "ScopedKey.h"

#include <optional>
#include <string>

namespace AdvancedEntrySilent {
namespace {

Verdict NotWritable(std::string detail)
{
    return Verdict{Outcome::KeyNotWritable, std::move(detail)};
}

}  // namespace

Verdict RegisterDataFolder(HWND owner)
{
    Folder folder;
    if (const StepFailure failure = FindCommonDocuments(owner, folder))
        return Verdict{*failure, std::string()};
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
        return NotWritable("error " + std::to_string(registry.LastResult));
    return Verdict{Outcome::Stored, std::move(*folder.Ansi)};
}

Verdict UnregisterDataFolder()
{
    ScopedKey key;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, key.Receive());
    if (result == ERROR_FILE_NOT_FOUND)
        return Verdict{Outcome::Unregistered, std::string()};
    if (result != ERROR_SUCCESS)
        return NotWritable("error " + std::to_string(result));
    result = RegDeleteValueA(key.Get(), kValueName);
    key.Close();
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
        return NotWritable("error " + std::to_string(result));
    return Verdict{Outcome::Unregistered, std::string()};
}

}  // namespace AdvancedEntrySilent
