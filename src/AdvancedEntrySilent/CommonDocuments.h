// Windows' common documents folder (CSIDL_COMMON_DOCUMENTS).
#pragma once

#include <windows.h>

#include "Outcome.h"
#include "WideText.h"

#include <string>

namespace AdvancedEntrySilent {

// The folder in both spellings: as Windows gives it (UTF-16) and in the
// ANSI code page, character for character the same path.
struct Folder {
    WideText Wide;
    std::string Ansi;
};

// Asks SHGetFolderPathW (owner window `owner`, no token, SHGFP_TYPE_CURRENT)
// for the folder and converts it to the ANSI code page without best fit.
// Returns false when the query fails or gives an empty path (`failure` is
// then Outcome::NoDocumentsFolder), or gives a path the ANSI code page cannot
// spell exactly (Outcome::DocumentsNotSpelled); `folder` is then emptied.
bool CommonDocumentsFolder(HWND owner, Folder& folder, Outcome& failure);

}  // namespace AdvancedEntrySilent
