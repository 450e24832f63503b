// Undoing what Configure made, for an uninstaller.
#pragma once

#include "Configuration.h"

namespace AdvancedEntrySilent {

// Removes "index.dat" and any stale "index.dat.*.tmp" (what an interrupted
// write leaves) from the data folder of `plan`, then the folder itself and
// each level of the application name above it while they are empty.
// Every step goes through handles: the levels are held as HoldDataFolder
// holds them for FolderUse::Remove (when that fails, nothing is removed and
// its failure is returned); the files are found by listing the held folder
// through its handle, opened inside it without following a link and
// deleted through their own handles, each only when it is found at its own
// name in the folder (a link there goes as a link, its target untouched;
// where the system follows the link all the same, as Wine 8 does, the link
// stays, and so does the folder); a folder is deleted through its held
// handle, and only while it is empty. Nothing outside the data folder and
// the levels of its name is deleted. Other files in the folder stay, and so
// does the folder then (Outcome::DataFolderKept). Returns Outcome::Removed
// when the folder is gone. May throw std::bad_alloc.
Outcome RemoveDataFolder(const DataFolderPlan& plan);

}  // namespace AdvancedEntrySilent
