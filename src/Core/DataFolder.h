// The application's data folder below the common documents folder, and the
// check that nothing below the common documents folder leads elsewhere.
#pragma once

#include "FolderPath.h"
#include "Outcome.h"
#include "ScopedHandle.h"
#include "WideText.h"

namespace AdvancedEntrySilent {

// Opens the data folder `documents`\`appName` (an existing folder, not a
// file; `documents` a full, normalised path, see NormalisedFolder; `appName`
// a name that AppNameStaysInFolder keeps) and checks that it is where it
// says it is. `documents` is opened by its path; every level of `appName` is
// then opened inside the level before through that level's handle, and must
// be listed there, under its name, as a folder that is no junction, symbolic
// link or mount point and has the file ID of the folder just opened; and the
// final path of the data folder, every link resolved, must be the final path
// of `documents` followed by `appName`. So a link at any level that `appName`
// adds, or a level swapped while it was opened, fails the check; links above
// `documents` are resolved on both sides and pass. On success `held` keeps
// the folder open, without delete sharing, so that it cannot be renamed or
// replaced while it is held, with the rights to list it and to add files
// (when those are denied, to list it only), for the handle-relative work of
// ReplaceFileWhole. Returns false when a level is missing (`failure`:
// Outcome::DataFolderMissing), is a file (DataFolderNotFolder), cannot be
// opened (DataFolderDenied), or fails the check (DataFolderLinked); `held` is
// then closed.
bool OpenPlainDataFolder(const WideText& documents, const WideText& appName, ScopedHandle& held,
                         Outcome& failure);

}  // namespace AdvancedEntrySilent
