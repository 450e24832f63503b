#include "CommonDocuments.h"

#include "CodePage.h"

#include <shlobj.h>

#include <optional>

namespace SilentConfiguration {

bool CommonDocumentsFolder(HWND owner, Folder& folder)
{
    folder = Folder();
    wchar_t path[MAX_PATH] = L"";
    const HRESULT result = SHGetFolderPathW(owner, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path);
    if (FAILED(result) || path[0] == L'\0')
        return false;
    std::optional<std::string> ansi = AnsiFromWide(path);
    if (!ansi)
        return false;
    folder.wide = path;
    folder.ansi = std::move(*ansi);
    return true;
}

}  // namespace SilentConfiguration
