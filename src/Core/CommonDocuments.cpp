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

bool NormalisedFolder(const WideText& folder, WideText& full)
{
    if (folder.empty())
        return false;
    WideText path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(path.size()), &path[0], nullptr);
        if (length == 0)
            return false;
        if (length < path.size()) {
            path.resize(length);
            full = path;
            return true;
        }
        path.assign(length, L'\0');
    }
    return false;
}

}  // namespace AdvancedEntrySilent
