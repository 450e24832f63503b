#include "CommonDocuments.h"

#include "CodePage.h"

#include <shlobj.h>

namespace AdvancedEntrySilent {
namespace {

bool IsDriveRoot(const WideText& path)
{
    return path.size() == 3 && path[1] == L':' && path[2] == L'\\';
}

}  // namespace

StepFailure FindCommonDocuments(HWND owner, Folder& folder)
{
    folder = Folder();
    wchar_t path[MAX_PATH] = L"";
    const HRESULT result = SHGetFolderPathW(owner, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path);
    if (FAILED(result) || path[0] == L'\0')
        return Outcome::NoDocumentsFolder;
    std::optional<WideText> normalised = NormalisedFolder(path);
    if (!normalised)
        return Outcome::NoDocumentsFolder;
    std::optional<std::string> ansi = AnsiFromWide(*normalised);
    if (!ansi)
        return Outcome::DocumentsNotSpelled;
    folder.Wide = std::move(*normalised);
    folder.Ansi = std::move(*ansi);
    return std::nullopt;
}

std::optional<WideText> NormalisedFolder(const WideText& folder)
{
    if (folder.empty())
        return std::nullopt;
    WideText path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(path.size()), &path[0], nullptr);
        if (length == 0)
            return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            while (path.size() > 1 && path.back() == L'\\' && !IsDriveRoot(path))
                path.pop_back();
            return path;
        }
        path.assign(length, L'\0');
    }
    return std::nullopt;
}

}  // namespace AdvancedEntrySilent
