#include "FolderRemoval.h"

#include "ConfigFile.h"
#include "DataFolder.h"
#include "FileReplacement.h"
#include "FolderRelative.h"
#include "ScopedHandle.h"

#include <windows.h>

namespace AdvancedEntrySilent {
namespace {

bool IsDot(const FolderEntry& entry)
{
    return (entry.NameLength == 1 && entry.Name[0] == L'.') ||
           (entry.NameLength == 2 && entry.Name[0] == L'.' && entry.Name[1] == L'.');
}

// "index.dat" and the temporaries of its replace; a user's other files,
// "index.dat.rollback.tmp" among them, are not the plug-in's.
bool IsOwnFile(const FolderEntry& entry)
{
    const WideView name(entry.Name, entry.NameLength);
    return name == WideView(kIndexFileName) || IsTemporaryName(name, kIndexFileName);
}

// What a removal needs once it has begun, taken before it deletes anything:
// a folder listing, and room for a file's expected and final paths.
struct RemovalRoom {
    Block<LONGLONG> Listing;
    WideText Expected;
    WideText Final;

    bool Take() { return Listing.Allocate(kListingRoom) && Expected.Reserve(kLongestPath) && Final.Reserve(kLongestPath); }
};

// The names of the files the write leaves in the folder `folder` holds, read
// through its handle. A folder or a link to one is never among them. False
// when there is no memory for them.
bool OwnFiles(HANDLE folder, Block<LONGLONG>& listing, List<WideText>& names)
{
    bool held = true;
    const DWORD error = ListFolderInto(folder, listing, [&](const FolderEntry& entry) {
        if ((entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsOwnFile(entry)) {
            WideText name;
            held = name.Assign(WideView(entry.Name, entry.NameLength)) && names.Append(std::move(name));
        }
        return held;
    });
    return held && error != ERROR_NOT_ENOUGH_MEMORY;
}

// Whether the folder `folder` holds lists anything but "." and "..".
bool IsEmpty(HANDLE folder, Block<LONGLONG>& listing)
{
    bool empty = true;
    const DWORD error = ListFolderInto(folder, listing, [&](const FolderEntry& entry) {
        empty = IsDot(entry);
        return empty;
    });
    return empty && error == ERROR_SUCCESS;
}

// Whether `name` still stands in the folder `parent` holds.
bool StillThere(HANDLE parent, WideView name)
{
    HANDLE opened = nullptr;
    const DWORD error = OpenInFolder(parent, name, FILE_READ_ATTRIBUTES, 0, kShareAll, FILE_OPEN,
                                     FILE_OPEN_REPARSE_POINT, opened);
    if (error == ERROR_SUCCESS)
        CloseHandle(opened);
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// Deletes the empty folder `folder` holds, which its parent lists as `name`,
// through that handle; closes it. Whether the folder is gone.
bool RemoveHeldFolder(ScopedHandle& folder, HANDLE parent, WideView name, Block<LONGLONG>& listing)
{
    // Windows refuses to mark a folder that is not empty; Wine marks it and
    // its removal at the close fails, so the folder is looked at first and
    // looked for after.
    if (!IsEmpty(folder.Get(), listing) || DeleteByHandle(folder.Get()) != ERROR_SUCCESS) {
        folder.Close();
        return false;
    }
    folder.Close();
    return !StillThere(parent, name);
}

// The levels of `appName`, as parts of it; false when there is no memory
// for the list.
bool LevelsOf(WideView appName, List<WideView>& levels)
{
    for (std::size_t begin = 0;;) {
        const std::size_t end = appName.Find(L'\\', begin);
        if (!levels.Append(appName.Part(begin, end == WideView::kNone ? WideView::kNone : end - begin)))
            return false;
        if (end == WideView::kNone)
            return true;
        begin = end + 1;
    }
}

// DeleteFileInFolder within `room`.
DWORD DeleteInFolder(HANDLE folder, WideView folderPath, WideView name, RemovalRoom& room)
{
    WideText& expected = room.Expected;
    expected.clear();
    if (!expected.Append(folderPath) || !expected.Append(L'\\') || !expected.Append(name))
        return ERROR_NOT_ENOUGH_MEMORY;
    HANDLE opened = nullptr;
    const DWORD error = OpenInFolder(folder, name, DELETE | FILE_READ_ATTRIBUTES, 0, kShareAll, FILE_OPEN,
                                     FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, opened);
    if (error != ERROR_SUCCESS)
        return error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : error;
    const ScopedHandle file(opened);
    switch (FinalPath(file.Get(), room.Final)) {
    case Found::Yes: break;
    case Found::No: return ERROR_CANT_ACCESS_FILE;
    case Found::NoMemory: return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!SamePath(room.Final, expected))
        return ERROR_CANT_ACCESS_FILE;
    return DeleteByHandle(file.Get());
}

}  // namespace

DWORD DeleteFileInFolder(HANDLE folder, WideView folderPath, WideView name)
{
    RemovalRoom room;
    if (!room.Take())
        return ERROR_NOT_ENOUGH_MEMORY;
    return DeleteInFolder(folder, folderPath, name, room);
}

bool DeleteReplaceTemporaries(HANDLE folder, WideView folderPath)
{
    RemovalRoom room;
    List<WideText> names;
    if (!room.Take() || !OwnFiles(folder, room.Listing, names))
        return false;
    bool held = true;
    for (const WideText& name : names) {
        if (name != kIndexFileName && DeleteInFolder(folder, folderPath, name, room) == ERROR_NOT_ENOUGH_MEMORY)
            held = false;
    }
    return held;
}

std::size_t RemoveEmptyLevels(const DataFolderPlan& plan, std::size_t count)
{
    FolderChain chain;
    if (HoldDataFolder(plan.Documents, plan.AppName, FolderUse::Remove, chain))
        return 0;
    List<WideView> levels;
    Block<LONGLONG> listing;
    if (!LevelsOf(plan.AppName, levels) || !listing.Allocate(kListingRoom))
        return 0;
    std::size_t removed = 0;
    for (std::size_t level = levels.size(); level > 0 && removed < count; --level, ++removed) {
        if (!RemoveHeldFolder(chain[level], chain[level - 1].Get(), levels[level - 1], listing))
            break;
    }
    return removed;
}

Outcome RemoveDataFolder(const DataFolderPlan& plan)
{
    FolderChain chain;
    if (const StepFailure failure = HoldDataFolder(plan.Documents, plan.AppName, FolderUse::Remove, chain))
        return *failure;
    const HANDLE dataFolder = chain.back().Get();
    RemovalRoom room;
    List<WideView> levels;
    List<WideText> names;
    WideText folderPath;
    if (!room.Take() || !folderPath.Reserve(kLongestPath) || !LevelsOf(plan.AppName, levels) ||
        !OwnFiles(dataFolder, room.Listing, names))
        return Outcome::OutOfMemory;
    if (FinalPath(dataFolder, folderPath) == Found::Yes) {
        for (const WideText& name : names)
            DeleteInFolder(dataFolder, folderPath, name, room);  // within the room taken
    }

    // The folder, then "Vendor" of "Vendor\App", each only while empty; the
    // common documents folder (chain[0]) stays.
    for (std::size_t level = levels.size(); level > 0; --level) {
        if (!RemoveHeldFolder(chain[level], chain[level - 1].Get(), levels[level - 1], room.Listing))
            return level == levels.size() ? Outcome::DataFolderKept : Outcome::Removed;
    }
    return Outcome::Removed;
}

}  // namespace AdvancedEntrySilent
