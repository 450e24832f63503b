// Windows' common documents folder (CSIDL_COMMON_DOCUMENTS), in the one form
// every adapter and the reader use: the data folder handed to an installer,
// the folder the file steps work below, and the DataFolder value.
#pragma once

#include <windows.h>

#include "Outcome.h"
#include "TwoSpellings.h"
#include "WideText.h"


namespace AdvancedEntrySilent {

// The folder, normalised (see NormalisedFolder), in both spellings: once
// FindCommonDocuments found it, Ansi is always there.
using Folder = TwoSpellings;

// Asks SHGetFolderPathW (owner window `owner`, no token, SHGFP_TYPE_CURRENT)
// for the folder, normalises it and converts it to the ANSI code page
// without best fit. Returns nullopt with `folder` filled, or why not:
// Outcome::NoDocumentsFolder when the query fails, gives an empty path or
// one Windows cannot make a full path of; Outcome::DocumentsNotSpelled when
// the ANSI code page cannot spell it exactly; OutOfMemory. `folder` is then
// emptied.
StepFailure FindCommonDocuments(HWND owner, Folder& folder);

// `folder` as a full path in the form the extended-length file API takes
// literally (GetFullPathNameW: '/' becomes '\', "." and ".." levels are
// resolved, a relative path is taken from the current folder), without a
// trailing backslash; a drive root keeps its own.
//   L"C:\users\Public\..\Public\Documents" -> L"C:\users\Public\Documents"
//   L"C:/users/Public/Documents"               -> L"C:\users\Public\Documents"
//   L"C:\users\Public\Documents\"              -> L"C:\users\Public\Documents"
//   L"Q:\"                                     -> L"Q:\"
// Found::No when Windows cannot make a full path of it, or it is empty;
// `normalised` changes only with Found::Yes.
Found NormalisedFolder(WideView folder, WideText& normalised);

}  // namespace AdvancedEntrySilent
