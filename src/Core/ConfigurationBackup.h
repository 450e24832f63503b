// Configure with what an installer that rolls back needs. What stood before
// is kept where only the installer can write (KeptState: a registry key of
// the install's identity), written ahead of each change and flushed, so that
// a rollback in another process (Windows Installer runs rollback and commit
// actions apart) puts it back, whenever the step stopped. Nothing in the
// data folder is ever read back as a rollback's instructions.
//
// The kept state holds the application name, how many of the name's last
// levels Configure made, and what index.dat was: none (or a file not the
// plug-in's, which a rollback removes again), kept (its bytes), or untouched
// (Configure writes nothing, and a rollback leaves it).
#pragma once

#include "Configuration.h"
#include "KeptState.h"
#include "Outcome.h"

namespace AdvancedEntrySilent {

// Configure, with the state before each change kept for `identity`: before
// the first missing level is made, and before index.dat is replaced. An
// earlier index.dat is read into the kept state only when it is a plain
// disk file of the plug-in's: found at its own name in the held folder, no
// link, one name only (a hard link is another file's name), at most
// kMaxIndexFileBytes. Anything else is not read, and its rollback removes
// the new file instead. An earlier index.dat that cannot be opened while a
// path is to be written is not replaced (Outcome::FileHeld when another
// program holds it, WriteFailed otherwise). When the state cannot be kept,
// nothing more is changed and the outcome is KeyNotWritable. An identity
// that cannot name a state (IsUsableIdentity) changes nothing: KeyNotWritable.
// Otherwise Configure's verdict.
Verdict ConfigureWithBackup(const AppNameText& appName, const PathOption& path, const InstallIdentity& identity,
                            HandedFolder& folder);

// The rollback of `identity`'s Configure: puts the earlier index.dat back
// (Outcome::Restored) or removes the one written (Removed), removes the
// levels Configure made while they are empty, and deletes the kept state.
// Without a state of that identity and name, or with one cut short before
// Configure changed anything, nothing changes: NoBackup. A folder that is a
// link, or lies below one, is left alone (DataFolderLinked); files are
// deleted only at their own names in the held folder (DeleteFileInFolder),
// levels only while empty (RemoveEmptyLevels). When putting the file back
// fails, the kept state stays.
Verdict RestoreConfiguration(const AppNameText& appName, const InstallIdentity& identity);

// The commit: deletes `identity`'s kept state (Outcome::Discarded), or
// NoBackup when there is none. Nothing in the data folder is touched.
Verdict DiscardConfigurationBackup(const AppNameText& appName, const InstallIdentity& identity);

}  // namespace AdvancedEntrySilent
