// Windows' common documents folder (CSIDL_COMMON_DOCUMENTS).
#pragma once

#include <windows.h>

#include "WideText.h"

#include <string>

namespace SilentConfiguration {

// The folder in both spellings: as Windows gives it (UTF-16) and in the
// ANSI code page, character for character the same path.
struct Folder {
    WideText wide;
    std::string ansi;
};

// Asks SHGetFolderPathW (owner window `owner`, no token, SHGFP_TYPE_CURRENT)
// for the folder and converts it to the ANSI code page without best fit.
// Returns false when the query fails, gives an empty path, or gives a path
// the ANSI code page cannot spell exactly; `folder` is then emptied.
bool CommonDocumentsFolder(HWND owner, Folder& folder);

}  // namespace SilentConfiguration
