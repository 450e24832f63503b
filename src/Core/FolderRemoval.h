// Undoing what Configure made, for an uninstaller.
#pragma once

#include "Configuration.h"

#include <windows.h>

#include <cstddef>

namespace AdvancedEntrySilent {

// Removes "index.dat" and the temporaries of its replace (IsTemporaryName:
// what an interrupted write leaves) from the data folder of `plan`, then the folder itself and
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
// when the folder is gone; OutOfMemory (before anything is deleted) when
// there is no memory to list it.
Outcome RemoveDataFolder(const DataFolderPlan& plan);

// Deletes `name` in the folder `folder` holds, which lies at `folderPath`
// (its final path), through a handle of its own, opened without following
// a link: a link is deleted as the link. A file found anywhere else than at
// `folderPath`\`name` is left alone (ERROR_CANT_ACCESS_FILE): a link that
// was followed after all (as Wine 8 follows a symbolic link whatever the
// open asks, and would delete its target) or a folder swapped while it was
// opened. Returns ERROR_SUCCESS when it is deleted, ERROR_FILE_NOT_FOUND
// when there is no such file, or why it stays (ERROR_NOT_ENOUGH_MEMORY:
// no memory to check where it is).
DWORD DeleteFileInFolder(HANDLE folder, WideView folderPath, WideView name);

// Deletes what an interrupted replace of index.dat left in the folder
// `folder` holds (at `folderPath`), each file as DeleteFileInFolder does.
// False when there was no memory to list or check them all.
[[nodiscard]] bool DeleteReplaceTemporaries(HANDLE folder, WideView folderPath);

// Removes the last `count` levels of the data folder of `plan` (the data
// folder first, then the level above it, ...), each only while empty, held
// as RemoveDataFolder holds them. Returns how many were removed: 0 when the
// levels cannot be held (or there is no memory to walk them).
std::size_t RemoveEmptyLevels(const DataFolderPlan& plan, std::size_t count);

}  // namespace AdvancedEntrySilent
