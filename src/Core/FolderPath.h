// Folder paths as text: joining a name to a folder and the extended-length
// form. Portable C++; nothing here touches the file system.
#pragma once

#include "WideText.h"

#include <cstddef>

namespace AdvancedEntrySilent {

// The longest path the wide file API takes, in characters.
constexpr std::size_t kLongestPath = 32767;

// `folder` and `name` joined by one backslash; a folder that already ends in
// one (a drive root such as "Q:\") gets none added, and an empty folder
// gives "\" and the name.
//   C:\Docs + App -> C:\Docs\App
//   JoinPath(L"Q:\\", L"App")     -> L"Q:\\App"
// False, with `joined` as it was, when there is no memory for it.
[[nodiscard]] bool JoinPath(WideView folder, WideView name, WideText& joined);

// The extended-length form of a full path ("\\?\C:\...", or
// "\\?\UNC\server\share\..." for a UNC path), which the wide file API opens
// whatever its length. The path must already be normalised (backslashes
// only, no "." or ".." levels): Windows takes the extended form literally.
// A path already in that form is returned as it is.
//   ExtendedPath(L"C:\\Docs")          -> L"\\\\?\\C:\\Docs"
//   ExtendedPath(L"\\\\server\\share") -> L"\\\\?\\UNC\\server\\share"
// False, with `extended` as it was, when there is no memory for it.
[[nodiscard]] bool ExtendedPath(WideView path, WideText& extended);

}  // namespace AdvancedEntrySilent
