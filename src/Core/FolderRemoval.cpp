#include "FolderRemoval.h"

#include "DataFolder.h"
#include "FolderRelative.h"
#include "ScopedHandle.h"

#include <windows.h>

#include <vector>

namespace AdvancedEntrySilent {
namespace {

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsDot(const FolderEntry& entry)
{
    return (entry.NameLength == 1 && entry.Name[0] == L'.') ||
           (entry.NameLength == 2 && entry.Name[0] == L'.' && entry.Name[1] == L'.');
}

// "index.dat" and "index.dat.<anything>.tmp", as the write names them.
bool IsOwnFile(const FolderEntry& entry)
{
    const WideText name(entry.Name, entry.NameLength);
    if (name == L"index.dat")
        return true;
    const WideText prefix = L"index.dat.";
    const WideText suffix = L".tmp";
    return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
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

// Deletes `name` in the folder `folder` holds, which lies at `folderPath`
// (its final path), through a handle of its own, opened without following
// a link: a link is deleted as the link. A file found anywhere else than at
// `folderPath`\`name` is left alone: a link that was followed after all (as
// Wine 8 follows a symbolic link whatever the open asks, and would delete
// its target) or a folder swapped while it was opened.
void DeleteInFolder(HANDLE folder, const WideText& folderPath, const WideText& name)
{
    HANDLE opened = nullptr;
    if (OpenInFolder(folder, name, DELETE | FILE_READ_ATTRIBUTES, 0, kShareAll, FILE_OPEN,
                     FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, opened) != ERROR_SUCCESS)
        return;
    const ScopedHandle file(opened);
    const std::optional<WideText> found = FinalPath(file.Get());
    if (found && SamePath(*found, folderPath + L'\\' + name))
        DeleteByHandle(file.Get());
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

}  // namespace

Outcome RemoveDataFolder(const DataFolderPlan& plan)
{
    FolderChain chain;
    if (const std::optional<Outcome> failure = HoldDataFolder(plan.Documents, plan.AppName, FolderUse::Remove, chain))
        return *failure;
    const HANDLE dataFolder = chain.back().Get();
    if (const std::optional<WideText> folderPath = FinalPath(dataFolder)) {
        for (const WideText& name : OwnFiles(dataFolder))
            DeleteInFolder(dataFolder, *folderPath, name);
    }

    // The folder, then "Vendor" of "Vendor\App", each only while empty; the
    // common documents folder (chain[0]) stays.
    std::vector<WideText> levels;
    for (std::size_t begin = 0;;) {
        const std::size_t end = plan.AppName.find(L'\\', begin);
        levels.push_back(plan.AppName.substr(begin, end == WideText::npos ? WideText::npos : end - begin));
        if (end == WideText::npos)
            break;
        begin = end + 1;
    }
    for (std::size_t level = levels.size(); level > 0; --level) {
        if (!RemoveHeldFolder(chain[level], chain[level - 1].Get(), levels[level - 1]))
            return level == levels.size() ? Outcome::DataFolderKept : Outcome::Removed;
    }
    return Outcome::Removed;
}

}  // namespace AdvancedEntrySilent
