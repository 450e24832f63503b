#include "CommonDocuments.h"

#include <shlobj.h>

namespace SilentConfiguration {

bool CommonDocumentsFolder(HWND owner, char (&path)[MAX_PATH])
{
    path[0] = '\0';
    const HRESULT result = SHGetFolderPathA(owner, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path);
    if (FAILED(result) || path[0] == '\0') {
        path[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace SilentConfiguration
