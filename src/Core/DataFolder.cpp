#include "DataFolder.h"

#include <windows.h>

#include "FolderRelative.h"

namespace AdvancedEntrySilent {
namespace {

// Opens (or opens or makes) the folder `name` inside the folder `parent`
// holds, never through a link at `name`. With `making`, a level that is
// missing is made only after `making` was told (`levels` are to be made)
// and agreed; it is then cleared, as the levels below a new one are new too.
StepFailure OpenLevel(HANDLE parent, WideView name, bool last, FolderUse use, ScopedHandle& folder,
                                 LevelMaking*& making, std::size_t levels)
{
    const DWORD listing = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const ULONG options = FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;
    DWORD access = listing;
    if (use == FolderUse::Remove)
        access |= DELETE;
    else if (last && use != FolderUse::Read)
        access |= FILE_ADD_FILE;
    ULONG disposition = use == FolderUse::MakeAndWrite ? FILE_OPEN_IF : FILE_OPEN;
    HANDLE opened = nullptr;
    DWORD error = ERROR_FILE_NOT_FOUND;
    if (making != nullptr && disposition == FILE_OPEN_IF) {
        error = OpenInFolder(parent, name, access, 0, share, FILE_OPEN, options, opened);
        if (error == ERROR_FILE_NOT_FOUND) {
            if (const StepFailure failure = making->BeforeMaking(levels))
                return failure;
            making = nullptr;
        } else {
            disposition = FILE_OPEN;
        }
    }
    if (error == ERROR_FILE_NOT_FOUND)
        error = OpenInFolder(parent, name, access, 0, share, disposition, options, opened);
    if (error == ERROR_ACCESS_DENIED && last && (use == FolderUse::Write || use == FolderUse::MakeAndWrite)) {
        // Creating the file will then fail and say so.
        error = OpenInFolder(parent, name, listing, 0, share, disposition, options, opened);
    }
    if (error != ERROR_SUCCESS)
        return FailureOfOpen(error);
    folder.Reset(opened);
    return std::nullopt;
}

bool SameName(const wchar_t* a, std::size_t aLength, WideView b)
{
    return CompareStringOrdinal(a, static_cast<int>(aLength), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

HANDLE OpenFolder(WideView path, DWORD access, DWORD share)
{
    WideText extended;
    if (!ExtendedPath(path, extended)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(extended.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

Outcome FailureOfOpen(DWORD error)
{
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY)
        return Outcome::OutOfMemory;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return Outcome::DataFolderMissing;
    if (error == ERROR_DIRECTORY)
        return Outcome::DataFolderNotFolder;
    return Outcome::DataFolderDenied;
}

Found FinalPath(HANDLE handle, WideText& path)
{
    std::size_t room = path.Room() > MAX_PATH ? path.Room() : MAX_PATH;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!path.Resize(room)) {
            path.clear();
            return Found::NoMemory;
        }
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            path.clear();
            return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? Found::NoMemory : Found::No;
        }
        if (length < path.size()) {
            path.Cut(length);
            if (!path.empty() && path.back() == L'\\')
                path.PopBack();
            return Found::Yes;
        }
        room = length + 1;
    }
    path.clear();
    return Found::No;
}

bool SamePath(WideView a, WideView b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

bool IsPlainEntry(HANDLE parent, WideView name, HANDLE child, Block<LONGLONG>& listing)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(child, &information))
        return false;
    // Opened without following a link, a link shows on the handle itself.
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;
    const ULONGLONG id = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    bool plain = false;
    ListFolderInto(parent, listing, [&](const FolderEntry& entry) {
        if (!SameName(entry.Name, entry.NameLength, name))
            return true;
        plain = (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && (entry.FileId == id || entry.FileId == 0);
        return false;
    });
    return plain;
}

StepFailure HoldDataFolder(WideView documents, WideView appName, FolderUse use, FolderChain& chain,
                           LevelMaking* making)
{
    chain.clear();
    // All the walk needs is taken before it changes anything: room for every
    // level's handle, the expected path, any final path and a listing.
    std::size_t left = 1;
    for (const wchar_t c : appName)
        left += c == L'\\' ? 1 : 0;
    FolderChain levels;
    WideText actual;
    Block<LONGLONG> listing;
    if (!levels.Reserve(left + 1) || !actual.Reserve(kLongestPath) || !listing.Allocate(kListingRoom))
        return Outcome::OutOfMemory;
    ScopedHandle root(
        OpenFolder(documents, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll));
    if (!root.Valid())
        return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? Outcome::OutOfMemory : Outcome::DataFolderDenied;
    if (!levels.Append(std::move(root)))
        return Outcome::OutOfMemory;  // not reached: the room is reserved
    WideText expected;
    switch (FinalPath(levels.back().Get(), actual)) {
    case Found::Yes: break;
    case Found::No: return Outcome::DataFolderDenied;
    case Found::NoMemory: return Outcome::OutOfMemory;
    }
    if (!expected.Reserve(actual.size() + 1 + appName.size()) || !expected.Assign(actual))
        return Outcome::OutOfMemory;

    // Each level is opened inside the one before, through its handle, and
    // must be the plain folder that the one before lists under that name,
    // and be found where the name says, before the walk goes into it.
    std::size_t begin = 0;
    for (;; --left) {
        const std::size_t end = appName.Find(L'\\', begin);
        const WideView level = appName.Part(begin, end == WideView::kNone ? WideView::kNone : end - begin);
        const bool last = end == WideView::kNone;
        ScopedHandle next;
        if (const StepFailure failure = OpenLevel(levels.back().Get(), level, last, use, next, making, left))
            return failure;
        if (!IsPlainEntry(levels.back().Get(), level, next.Get(), listing))
            return Outcome::DataFolderLinked;
        if (!expected.Append(L'\\') || !expected.Append(level))
            return Outcome::OutOfMemory;  // not reached: the room is reserved
        switch (FinalPath(next.Get(), actual)) {
        case Found::Yes: break;
        case Found::No: return Outcome::DataFolderDenied;
        case Found::NoMemory: return Outcome::OutOfMemory;  // not reached: the room is taken
        }
        if (!SamePath(actual, expected))
            return Outcome::DataFolderLinked;
        if (!levels.Append(std::move(next)))
            return Outcome::OutOfMemory;  // not reached: the room is reserved
        if (last)
            break;
        begin = end + 1;
    }

    chain = std::move(levels);
    return std::nullopt;
}

StepFailure OpenPlainDataFolder(WideView documents, WideView appName, FolderUse use, ScopedHandle& held,
                                LevelMaking* making)
{
    held.Close();
    FolderChain chain;
    if (const StepFailure failure = HoldDataFolder(documents, appName, use, chain, making))
        return failure;
    held = std::move(chain.back());
    return std::nullopt;
}

}  // namespace AdvancedEntrySilent
