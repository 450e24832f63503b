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

// `folder` as a full path in the form the extended-length file API takes
// literally (GetFullPathNameW): '/' becomes '\', "." and ".." levels are
// resolved, a relative path is taken from the current folder.
//   L"C:\users\Public\..\Public\Documents" -> L"C:\users\Public\Documents"
//   L"C:/users/Public/Documents"               -> L"C:\users\Public\Documents"
// Returns false when Windows cannot make a full path of it (or it is empty);
// `full` is then not touched.
bool NormalisedFolder(const WideText& folder, WideText& full);

}  // namespace AdvancedEntrySilent
