// Reading index.dat inside a folder held open, the one way every part of
// the plug-in reads it: the rollback the earlier file in the data folder it
// holds, the reader the file an application asks for, in its folder held as
// the writers hold theirs.
#pragma once

#include "Outcome.h"
#include "ScopedHandle.h"
#include "WideText.h"

#include <windows.h>

#include <optional>

namespace AdvancedEntrySilent {

// Holds the folder `folder` (a full, normalised path) to read a file in it,
// as the writers hold the data folder: its parent is opened by its path (a
// link above it is resolved), and the folder itself inside the parent as
// HoldDataFolder opens a level (FolderUse::Read); a drive root or a share
// is opened by its path. On success `held` holds it without delete sharing
// and `finalPath` is its final path (FinalPath). Otherwise the outcomes of
// HoldDataFolder (DataFolderMissing, DataFolderNotFolder, DataFolderDenied,
// DataFolderLinked, OutOfMemory), `held` closed.
StepFailure HoldFolderToRead(WideView folder, ScopedHandle& held, WideText& finalPath);

enum class IndexRead {
    Whole,     // `bytes` holds the file
    Missing,   // no such file (or a folder of that name)
    NotPlain,  // a link, a link followed all the same (as Wine 8 follows one), a hard link, no disk file
    TooLarge,  // more than kMaxIndexFileBytes bytes
    Failed,    // it could not be opened or read: `error` says why (ERROR_NOT_ENOUGH_MEMORY: no memory)
};

// Reads `name` (one level) in the folder `folder` holds, whose final path is
// `folderPath` (see HoldFolderToRead, HoldDataFolder), when it is a file of
// the plug-in's: a plain disk file, opened without following a link and
// sharing reading, writing and deleting, found at its own name (its final
// path is `folderPath`\`name`), with one name only, of at most
// kMaxIndexFileBytes. Of anything else nothing is read. `bytes` is filled
// only for IndexRead::Whole; `error` is set for Failed (a sharing violation
// is ERROR_SHARING_VIOLATION, for a caller that tries again).
IndexRead ReadIndexFileIn(HANDLE folder, WideView folderPath, WideView name, Text& bytes, DWORD& error);

}  // namespace AdvancedEntrySilent
