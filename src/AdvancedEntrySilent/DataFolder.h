// The application's data folder below the common documents folder, and the
// check that nothing below the common documents folder leads elsewhere.
#pragma once

#include "Outcome.h"
#include "ScopedHandle.h"
#include "WideText.h"

#include <string>

namespace AdvancedEntrySilent {

// `folder` and `name` joined by one backslash; a folder that already ends in
// one (a drive root such as "Q:\") gets none added.
//   JoinPath(L"C:\\Docs", L"App") -> L"C:\\Docs\\App"
//   JoinPath(L"Q:\\", L"App")     -> L"Q:\\App"
WideText JoinPath(const WideText& folder, const WideText& name);

// The extended-length form of an absolute path ("\\?\C:\...", or
// "\\?\UNC\server\share\..." for a UNC path), which the wide file API opens
// whatever its length. A path already in that form is returned as it is.
WideText ExtendedPath(const WideText& path);

// Opens the data folder `documents`\`appName` (an existing folder, not a
// file) and checks that it is where it says it is: its final path, every
// link resolved, must be the final path of `documents` followed by `appName`.
// A junction or symbolic link at the data folder or at any level that
// `appName` adds fails the check; links above `documents` are resolved on
// both sides and pass. On success `held` keeps the folder open, without
// delete sharing, so that it cannot be renamed or replaced while it is held.
// Returns false when the folder is missing (`failure`:
// Outcome::DataFolderMissing), is a file (DataFolderNotFolder), cannot be
// opened (DataFolderDenied), or fails the check (DataFolderLinked); `held` is
// then closed.
bool OpenPlainDataFolder(const WideText& documents, const WideText& appName, ScopedHandle& held,
                         Outcome& failure);

}  // namespace AdvancedEntrySilent
