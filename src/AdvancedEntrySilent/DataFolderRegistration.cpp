/*
 * Carries the folder from Windows into the registry in three steps: query, key creation, value
 * store. A step that fails ends the run with its own outcome, so the value is written only when
 * the path and the key both exist. The store is judged by the registry object's LastResult, which
 * is why that field is preset just before the call.
 */
#include "DataFolderRegistration.h"

#include "CRegistry2.h"
#include "CommonDocuments.h"

#include <string>

namespace DataFolderRegistration {

using AdvancedEntrySilent::Outcome;
using AdvancedEntrySilent::Verdict;

Verdict Run(HWND owner)
{
    Verdict verdict;
    AdvancedEntrySilent::Folder folder;
    if (!AdvancedEntrySilent::CommonDocumentsFolder(owner, folder, verdict.Result))
        return verdict;
    CRegistry2 registry;
    if (!registry.CreatePath(HKEY_LOCAL_MACHINE, kKeyPath)) {
        verdict.Result = Outcome::KeyNotWritable;
        verdict.Detail = "the key could not be created";
        return verdict;
    }
    // SetKeyValue leaves LastResult alone when it cannot open the key, so a
    // value no registry call gives tells that case apart.
    constexpr LONG kNotOpened = -1;
    registry.LastResult = kNotOpened;
    registry.SetKeyValue(HKEY_LOCAL_MACHINE, kKeyPath, kValueName, folder.Ansi.c_str());
    // An untouched -1 reads as a key that could not be opened; a result of 5 becomes "error 5".
    if (registry.LastResult != ERROR_SUCCESS) {
        verdict.Result = Outcome::KeyNotWritable;
        verdict.Detail = registry.LastResult == kNotOpened ? std::string("the key could not be opened")
                                                            : "error " + std::to_string(registry.LastResult);
        return verdict;
    }
    verdict.Result = Outcome::Stored;
    verdict.Detail = folder.Ansi;
    return verdict;
}

}  // namespace DataFolderRegistration
