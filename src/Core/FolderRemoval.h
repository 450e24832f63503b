// Undoing what Configure made, for an uninstaller.
#pragma once

#include "Configuration.h"

namespace AdvancedEntrySilent {

// Removes "index.dat" and any stale "index.dat.*.tmp" (what an interrupted
// write leaves) from the data folder of `plan`, then the folder itself and
// each level of the application name above it while they are empty. Only a
// plain folder is touched, checked as the write checks it: when the folder
// is missing, is a file, cannot be opened, or is or lies below a link,
// nothing is removed (that failure is returned). Other files in the folder
// stay, and so does the folder then (Outcome::DataFolderKept). Returns
// Outcome::Removed when the folder is gone. May throw std::bad_alloc.
Outcome RemoveDataFolder(const DataFolderPlan& plan);

}  // namespace AdvancedEntrySilent
