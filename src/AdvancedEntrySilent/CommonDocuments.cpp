/*
 * Fetches the common documents path and publishes it in both spellings together: the caller's
 * folder is emptied first and filled only after the conversion succeeds.
 */
#include "CommonDocuments.h"

#include "CodePage.h"

#include <shlobj.h>

#include <optional>

namespace AdvancedEntrySilent {

bool CommonDocumentsFolder(HWND owner, Folder& folder, Outcome& failure)
{
    folder = Folder();
    wchar_t path[MAX_PATH] = L"";
    const HRESULT result = SHGetFolderPathW(owner, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path);
    // A query can succeed and still give an empty path, so both are tested.
    if (FAILED(result) || path[0] == L'\0') {
        failure = Outcome::NoDocumentsFolder;
        return false;
    }
    std::optional<std::string> ansi = AnsiFromWide(path);
    if (!ansi) {
        failure = Outcome::DocumentsNotSpelled;
        return false;
    }
    folder.Wide = path;
    folder.Ansi = std::move(*ansi);
    return true;
}

}  // namespace AdvancedEntrySilent
