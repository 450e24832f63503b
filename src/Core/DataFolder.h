// The application's data folder below the common documents folder, held
// open level by level, and the check that nothing below the common
// documents folder leads elsewhere.
#pragma once

#include "FolderPath.h"
#include "FolderRelative.h"
#include "Outcome.h"
#include "ScopedHandle.h"
#include "WideText.h"

#include <cstddef>

namespace AdvancedEntrySilent {

// What the walk down the levels of the name is for.
enum class FolderUse {
    Write,         // every level exists; the data folder is held to list it and add files
    MakeAndWrite,  // as Write, but a missing level is made inside the level above it
    Remove,        // every level exists; each is held with the right to delete it
    Read,          // every level exists; the data folder is held to list it only
};

// Told by a walk that makes levels (FolderUse::MakeAndWrite) before it makes
// the first one, so that a caller can note what it is about to change; a
// failure it returns ends the walk there, with nothing made.
class LevelMaking {
public:
    // `levels`: how many of the name's last levels are missing and about to
    // be made.
    virtual StepFailure BeforeMaking(std::size_t /*levels*/) { return std::nullopt; }

protected:
    ~LevelMaking() = default;
};

// The folders a walk holds: [0] the common documents folder, then one per
// level of the name; back() is the data folder.
using FolderChain = List<ScopedHandle>;

// Opens the data folder `documents`\`appName` (`documents` a full,
// normalised path, see NormalisedFolder; `appName` a name that
// AppNameStaysInFolder keeps) and checks that it is where it says it is.
// `documents` is opened by its path; every level of `appName` is then opened
// (FolderUse::MakeAndWrite: opened or made, FILE_OPEN_IF) inside the level
// before through that level's handle, without following a link there
// (FILE_OPEN_REPARSE_POINT), and must be listed there, under its name, as a
// folder that is no junction, symbolic link or mount point and has the file
// ID of the folder just opened, and its final path, every link resolved,
// must be the final path of `documents` followed by the levels so far,
// before anything is opened or made inside it. So a link at any level
// that `appName` adds, or a level swapped while it was opened, stops the
// walk at that level; links above `documents` are resolved on both sides and
// pass. Nothing is made outside a level that passed.
// On success returns nullopt and `chain` holds every level, without delete
// sharing, so that none can be renamed or replaced while held; the data
// folder with the rights to list it and to add files (Write, MakeAndWrite;
// when adding is denied, to list it only), or to list and delete it
// (Remove), the levels above it to list them (and, for Remove, to delete
// them). Otherwise returns why (`chain` then empty): a level missing
// (Outcome::DataFolderMissing; for MakeAndWrite, one that could not be
// made), a file at a level (DataFolderNotFolder), a level that cannot be
// opened (DataFolderDenied), or one that fails the check (DataFolderLinked).
// Outcome::OutOfMemory when there is no memory: the room for the walk is
// taken before anything is made.
StepFailure HoldDataFolder(WideView documents, WideView appName, FolderUse use, FolderChain& chain,
                           LevelMaking* making = nullptr);

// HoldDataFolder for Write or MakeAndWrite, keeping only the data folder in
// `held` (closed on failure).
StepFailure OpenPlainDataFolder(WideView documents, WideView appName, FolderUse use, ScopedHandle& held,
                                LevelMaking* making = nullptr);

// Opens the folder at `path` by its path (a link on the way is followed),
// with `access` and `share`: the handle, or INVALID_HANDLE_VALUE with
// GetLastError set (ERROR_NOT_ENOUGH_MEMORY: no memory for the path). Sharing is checked against opens that read, write or
// delete; a handle that only reads attributes would pin nothing, so a
// folder that is held is opened for listing as well.
HANDLE OpenFolder(WideView path, DWORD access, DWORD share);

// The outcome of a folder that could not be opened with `error`: missing
// (DataFolderMissing), a file (DataFolderNotFolder), no memory
// (OutOfMemory), else DataFolderDenied.
Outcome FailureOfOpen(DWORD error);

// The path of the open file or folder with every link resolved, in the
// "\\?\C:\..." form, without a trailing backslash, in `path`: Found::Yes.
// Found::No when Windows gives none, Found::NoMemory when there is no room
// for it; `path` is then empty. Needs no memory when `path` has room for the
// answer (32,767 characters hold every path). Under Wine: where the file was
// when it was opened.
Found FinalPath(HANDLE handle, WideText& path);

// Whether two full paths name the same file, letter case aside.
bool SamePath(WideView a, WideView b);

// Whether `parent`, read through its handle into `listing` (kListingRoom
// items), lists `name` as a folder that is no link or mount point and is the
// very folder `child` holds (the same file ID; a file system that lists no
// file IDs, as some network redirectors, is judged by the attributes alone).
bool IsPlainEntry(HANDLE parent, WideView name, HANDLE child, Block<LONGLONG>& listing);

}  // namespace AdvancedEntrySilent
