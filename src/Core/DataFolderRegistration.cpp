#include "DataFolderRegistration.h"

#include "CRegistry2.h"
#include "CommonDocuments.h"

#include <string>

namespace AdvancedEntrySilent {

Verdict RegisterDataFolder(HWND owner)
{
    Verdict verdict;
    Folder folder;
    if (!CommonDocumentsFolder(owner, folder, verdict.Outcome))
        return verdict;
    CRegistry2 registry;
    if (!registry.CreatePath(HKEY_LOCAL_MACHINE, kKeyPath)) {
        verdict.Outcome = Outcome::KeyNotWritable;
        verdict.Detail = "the key could not be created";
        return verdict;
    }
    // SetKeyValue leaves LastResult alone when it cannot open the key, so a
    // value no registry call gives tells that case apart.
    constexpr LONG kNotOpened = -1;
    registry.LastResult = kNotOpened;
    registry.SetKeyValue(HKEY_LOCAL_MACHINE, kKeyPath, kValueName, folder.Ansi.c_str());
    if (registry.LastResult != ERROR_SUCCESS) {
        verdict.Outcome = Outcome::KeyNotWritable;
        verdict.Detail = registry.LastResult == kNotOpened ? std::string("the key could not be opened")
                                                            : "error " + std::to_string(registry.LastResult);
        return verdict;
    }
    verdict.Outcome = Outcome::Stored;
    verdict.Detail = folder.Ansi;
    return verdict;
}

}  // namespace AdvancedEntrySilent
