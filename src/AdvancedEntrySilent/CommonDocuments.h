// Windows' common documents folder (CSIDL_COMMON_DOCUMENTS).
#pragma once

#include <windows.h>

namespace SilentConfiguration {

// Asks SHGetFolderPathA (owner window `owner`, no token, SHGFP_TYPE_CURRENT)
// for the folder. Returns false when the query fails or gives an empty path;
// `path` then holds the empty string.
bool CommonDocumentsFolder(HWND owner, char (&path)[MAX_PATH]);

}  // namespace SilentConfiguration
