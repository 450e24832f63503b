#include "FolderRemoval.h"

#include "ConfigFile.h"
#include "DataFolder.h"
#include "FileReplacement.h"
#include "FolderRelative.h"
#include "ScopedHandle.h"

#include <windows.h>

#include <vector>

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
    const WideText name(entry.Name, entry.NameLength);
    return name == kIndexFileName || IsTemporaryName(name, kIndexFileName);
}

// The names of the files the write leaves in the folder `folder` holds, read
// through its handle. A folder or a link to one is never among them.
std::vector<WideText> OwnFiles(HANDLE folder)
{
    std::vector<WideText> names;
    ListFolder(folder, [&](const FolderEntry& entry) {
        if ((entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsOwnFile(entry))
            names.emplace_back(entry.Name, entry.NameLength);
        return true;
    });
    return names;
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
bool StillThere(HANDLE parent, const WideText& name)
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
bool RemoveHeldFolder(ScopedHandle& folder, HANDLE parent, const WideText& name)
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

std::vector<WideText> LevelsOf(const WideText& appName)
{
    std::vector<WideText> levels;
    for (std::size_t begin = 0;;) {
        const std::size_t end = appName.find(L'\\', begin);
        levels.push_back(appName.substr(begin, end == WideText::npos ? WideText::npos : end - begin));
        if (end == WideText::npos)
            return levels;
        begin = end + 1;
    }
}

}  // namespace

DWORD DeleteFileInFolder(HANDLE folder, const WideText& folderPath, const WideText& name)
{
    HANDLE opened = nullptr;
    const DWORD error = OpenInFolder(folder, name, DELETE | FILE_READ_ATTRIBUTES, 0, kShareAll, FILE_OPEN,
                                     FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, opened);
    if (error != ERROR_SUCCESS)
        return error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : error;
    const ScopedHandle file(opened);
    const std::optional<WideText> found = FinalPath(file.Get());
    if (!found || !SamePath(*found, folderPath + L'\\' + name))
        return ERROR_CANT_ACCESS_FILE;
    return DeleteByHandle(file.Get());
}

void DeleteReplaceTemporaries(HANDLE folder, const WideText& folderPath)
{
    for (const WideText& name : OwnFiles(folder)) {
        if (name != kIndexFileName)
            DeleteFileInFolder(folder, folderPath, name);
    }
}

std::size_t RemoveEmptyLevels(const DataFolderPlan& plan, std::size_t count)
{
    FolderChain chain;
    if (HoldDataFolder(plan.Documents, plan.AppName, FolderUse::Remove, chain))
        return 0;
    const std::vector<WideText> levels = LevelsOf(plan.AppName);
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
    if (const std::optional<WideText> folderPath = FinalPath(dataFolder)) {
        for (const WideText& name : OwnFiles(dataFolder))
            DeleteFileInFolder(dataFolder, *folderPath, name);
    }

    // The folder, then "Vendor" of "Vendor\App", each only while empty; the
    // common documents folder (chain[0]) stays.
    const std::vector<WideText> levels = LevelsOf(plan.AppName);
    for (std::size_t level = levels.size(); level > 0; --level) {
        if (!RemoveHeldFolder(chain[level], chain[level - 1].Get(), levels[level - 1]))
            return level == levels.size() ? Outcome::DataFolderKept : Outcome::Removed;
    }
    return Outcome::Removed;
}

}  // namespace AdvancedEntrySilent
