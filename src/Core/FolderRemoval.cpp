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

// The names of the files the write leaves in the folder `folder` holds, read
// through its handle. A folder or a link to one is never among them. False
// when there is no memory for them.
bool OwnFiles(HANDLE folder, List<WideText>& names)
{
    bool held = true;
    const DWORD error = ListFolder(folder, [&](const FolderEntry& entry) {
        if ((entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsOwnFile(entry)) {
            WideText name;
            held = name.Assign(WideView(entry.Name, entry.NameLength)) && names.Append(std::move(name));
        }
        return held;
    });
    return held && error != ERROR_NOT_ENOUGH_MEMORY;
}

// Whether the folder `folder` holds lists anything but "." and "..".
bool IsEmpty(HANDLE folder)
{
    bool empty = true;
    const DWORD error = ListFolder(folder, [&](const FolderEntry& entry) {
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
bool RemoveHeldFolder(ScopedHandle& folder, HANDLE parent, WideView name)
{
    // Windows refuses to mark a folder that is not empty; Wine marks it and
    // its removal at the close fails, so the folder is looked at first and
    // looked for after.
    if (!IsEmpty(folder.Get()) || DeleteByHandle(folder.Get()) != ERROR_SUCCESS) {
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

}  // namespace

DWORD DeleteFileInFolder(HANDLE folder, WideView folderPath, WideView name)
{
    WideText expected;
    if (!expected.Reserve(folderPath.size() + 1 + name.size()) || !expected.Append(folderPath) ||
        !expected.Append(L'\\') || !expected.Append(name))
        return ERROR_NOT_ENOUGH_MEMORY;
    HANDLE opened = nullptr;
    const DWORD error = OpenInFolder(folder, name, DELETE | FILE_READ_ATTRIBUTES, 0, kShareAll, FILE_OPEN,
                                     FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, opened);
    if (error != ERROR_SUCCESS)
        return error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : error;
    const ScopedHandle file(opened);
    WideText found;
    switch (FinalPath(file.Get(), found)) {
    case Found::Yes: break;
    case Found::No: return ERROR_CANT_ACCESS_FILE;
    case Found::NoMemory: return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!SamePath(found, expected))
        return ERROR_CANT_ACCESS_FILE;
    return DeleteByHandle(file.Get());
}

bool DeleteReplaceTemporaries(HANDLE folder, WideView folderPath)
{
    List<WideText> names;
    if (!OwnFiles(folder, names))
        return false;
    bool held = true;
    for (const WideText& name : names) {
        if (name != kIndexFileName && DeleteFileInFolder(folder, folderPath, name) == ERROR_NOT_ENOUGH_MEMORY)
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
    if (!LevelsOf(plan.AppName, levels))
        return 0;
    std::size_t removed = 0;
    for (std::size_t level = levels.size(); level > 0 && removed < count; --level, ++removed) {
        if (!RemoveHeldFolder(chain[level], chain[level - 1].Get(), levels[level - 1]))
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
    List<WideView> levels;
    List<WideText> names;
    WideText folderPath;
    const Found final = FinalPath(dataFolder, folderPath);
    if (final == Found::NoMemory || !LevelsOf(plan.AppName, levels) || !OwnFiles(dataFolder, names))
        return Outcome::OutOfMemory;
    if (final == Found::Yes) {
        for (const WideText& name : names)
            if (DeleteFileInFolder(dataFolder, folderPath, name) == ERROR_NOT_ENOUGH_MEMORY)
                return Outcome::OutOfMemory;
    }

    // The folder, then "Vendor" of "Vendor\App", each only while empty; the
    // common documents folder (chain[0]) stays.
    for (std::size_t level = levels.size(); level > 0; --level) {
        if (!RemoveHeldFolder(chain[level], chain[level - 1].Get(), levels[level - 1]))
            return level == levels.size() ? Outcome::DataFolderKept : Outcome::Removed;
    }
    return Outcome::Removed;
}

}  // namespace AdvancedEntrySilent
