// Replacing a file whole, so that a reader, a second writer, a full disk or
// a kill never sees or leaves a part of it, inside a folder held open: after
// the folder was opened and checked, no step looks a path up again.
#pragma once

#include "Outcome.h"
#include "WideText.h"

#include <windows.h>

#include <optional>

namespace AdvancedEntrySilent {

// How a written file is flushed to disk: FlushFileBuffers, or a stand-in
// that a test hands to see what a failing flush does.
using FlushFunction = BOOL(WINAPI*)(HANDLE);
// How a security descriptor is put on the new file: SetKernelObjectSecurity,
// or a stand-in that a test hands to see what a refused one does.
using SecurityFunction = BOOL(WINAPI*)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);

// Replaces `name` (one level, no backslash) in the folder `folder` holds
// (opened for listing and adding files, see OpenPlainDataFolder) by a file
// holding `bytes`:
//  - `name` is opened in that folder without following a link there; a
//    folder there gives Outcome::FileIsFolder, a read-only file FileReadOnly,
//    and `name` is left alone;
//  - a new temporary file "<name>.<pid>-<n>.tmp" is created in that folder
//    (only where no such file exists; none can: DataFolderNotWritable),
//    with the hidden, system and archive attributes, the owner and the DACL
//    of the existing `name` (when they can be read; read back, they are the
//    earlier file's byte for byte, the DACL's protected and auto-inherited
//    flags included); a new `name`, and one that is a link or a hard link
//    (a name of a file with others, not the plug-in's), gets what the
//    folder passes on;
//  - only what differs from what the new file got is set. A DACL that cannot
//    be put on the new file is WriteFailed. An owner this process may not
//    assign (another user's, without the restore privilege enabled, which
//    the call never enables) is no failure: the new file keeps the owner it
//    was created with, the default owner of the caller's token (Wine
//    accepts every owner and keeps none: its owner is the Unix file's);
//  - every write is checked and the file is flushed; a flush refused with
//    ERROR_INVALID_FUNCTION or ERROR_NOT_SUPPORTED (a redirector that has the
//    data already) is no failure, any other failure is WriteFailed;
//  - the temporary file is renamed over `name` by its handle. While another
//    program holds `name`, the rename is tried again after 50 ms, then with
//    each wait doubled up to 1 s, for about 5 s in all: then FileHeld.
// Returns nullopt when `name` was replaced, else the outcome of the step
// that failed: the temporary file is then deleted through its own handle and
// an earlier `name` is left exactly as it was (no memory to read its
// security or name the temporary file: OutOfMemory, before anything is
// made). A link at `name` is replaced,
// not followed. `flush` is FlushFileBuffers and `setSecurity`
// SetKernelObjectSecurity outside tests.
StepFailure ReplaceFileWhole(HANDLE folder, WideView name, TextView bytes, FlushFunction flush = FlushFileBuffers,
                             SecurityFunction setSecurity = SetKernelObjectSecurity);

// What a failed open, read, rename or delete of a file in the data folder
// ends as, the same for every step that touches one: another program's
// handle (a sharing or lock violation, or the access a rename over an open
// file is denied) is FileHeld, a memory shortage OutOfMemory, anything else
// WriteFailed.
Outcome FileFailure(DWORD error);

// Whether `candidate` is a temporary file of a replace of `name`:
// "<name>.<hex>-<hex>.tmp", as ReplaceFileWhole names them (letter case
// aside). What an interrupted replace leaves, and nothing else, is an
// uninstall's to remove.
bool IsTemporaryName(WideView candidate, WideView name);

// The waits between the tries of the rename, in milliseconds, in order:
// 50, 100, 200, 400, 800, then 1000 until they add up to 5000 (the last one
// cut short). Their sum bounds the time a held file costs a call.
int RenameRetryWait(int retry);

}  // namespace AdvancedEntrySilent
