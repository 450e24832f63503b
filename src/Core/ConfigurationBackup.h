// Configure with what an installer that rolls back needs: the state before
// the write is kept in the data folder, so that a later step (another
// process, as Windows Installer runs rollback and commit actions) can put it
// back or drop it.
//
// The kept state is the file "index.dat.rollback.tmp" in the data folder:
// how many levels of the application name the call made, and the earlier
// index.dat's bytes, if there was one. Like every file step of the core it
// is created, read and deleted through the held data folder, never by path.
// The uninstall step removes it with the other stale "index.dat.*.tmp".
#pragma once

#include "Configuration.h"
#include "Outcome.h"

namespace AdvancedEntrySilent {

// Configure, with the state before it kept. Before the write: the levels of
// the data folder that are missing are noted, and an earlier index.dat is
// read whole (when it cannot be read, or is larger than 1 MiB, and a path is
// to be written, nothing is written: Outcome::FileHeld for a file held open,
// WriteFailed otherwise, since a rollback could not put it back; without a
// path to write, a rollback leaves it alone). A link at index.dat, or a file
// reached through one, is never read: nothing of the plug-in's was there. After the write, whatever its
// outcome, the kept state is stored in the data folder when that folder is
// a plain one; when storing fails, what the write changed is undone at once
// and the storing's failure is the outcome. Otherwise Configure's verdict.
Verdict ConfigureWithBackup(const AppNameText& appName, const PathOption& path, HandedFolder& folder);

// The rollback: with a kept state in the data folder, puts the earlier
// index.dat back (Outcome::Restored) or removes the one written
// (Outcome::Removed), deletes the kept state, and removes the levels the
// configure made while they are empty. Without one (Configure never ran, or
// a commit came first) nothing changes: Outcome::NoBackup. A folder that is
// a link, or lies below one, is left alone (DataFolderLinked); files are
// deleted only at their own names in the held folder, never through a link
// (FolderRemoval's DeleteFileInFolder), and levels only while empty
// (RemoveEmptyLevels). When putting the file back fails, the kept state
// stays.
Verdict RestoreConfiguration(const AppNameText& appName);

// The commit: deletes the kept state (Outcome::Discarded), or NoBackup.
Verdict DiscardConfigurationBackup(const AppNameText& appName);

}  // namespace AdvancedEntrySilent
