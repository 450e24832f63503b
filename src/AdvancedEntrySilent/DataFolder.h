// The application's data folder below the common documents folder, and the
// check that nothing below the common documents folder leads elsewhere.
#pragma once

#include "FolderPath.h"
#include "Outcome.h"
#include "ScopedHandle.h"
#include "WideText.h"

namespace AdvancedEntrySilent {

// Opens the data folder `documents`\`appName` (an existing folder, not a
// file; `documents` a full, normalised path, see NormalisedFolder) and checks
// that it is where it says it is: its final path, every link resolved, must
// be the final path of `documents` followed by `appName`.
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
