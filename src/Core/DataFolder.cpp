#include "DataFolder.h"

#include <windows.h>

#include "FolderRelative.h"

namespace AdvancedEntrySilent {
namespace {

// Opens (or opens or makes) the folder `name` inside the folder `parent`
// holds, never through a link at `name`. With `making`, a level that is
// missing is made only after `making` was told (`levels` are to be made)
// and agreed; it is then cleared, as the levels below a new one are new too.
StepFailure OpenLevel(HANDLE parent, const WideText& name, bool last, FolderUse use, ScopedHandle& folder,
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

bool SameName(const wchar_t* a, std::size_t aLength, const WideText& b)
{
    return CompareStringOrdinal(a, static_cast<int>(aLength), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

HANDLE OpenFolder(const WideText& path, DWORD access, DWORD share)
{
    return CreateFileW(ExtendedPath(path).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr);
}

Outcome FailureOfOpen(DWORD error)
{
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return Outcome::DataFolderMissing;
    if (error == ERROR_DIRECTORY)
        return Outcome::DataFolderNotFolder;
    return Outcome::DataFolderDenied;
}

std::optional<WideText> FinalPath(HANDLE handle)
{
    WideText path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            if (!path.empty() && path.back() == L'\\')
                path.pop_back();
            return path;
        }
        path.assign(length + 1, L'\0');
    }
    return std::nullopt;
}

bool SamePath(const WideText& a, const WideText& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

bool IsPlainEntry(HANDLE parent, const WideText& name, HANDLE child)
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
    ListFolder(parent, [&](const FolderEntry& entry) {
        if (!SameName(entry.Name, entry.NameLength, name))
            return true;
        plain = (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && (entry.FileId == id || entry.FileId == 0);
        return false;
    });
    return plain;
}

StepFailure HoldDataFolder(const WideText& documents, const WideText& appName, FolderUse use,
                                      FolderChain& chain, LevelMaking* making)
{
    chain.clear();
    FolderChain levels;
    levels.emplace_back(OpenFolder(documents, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                   kShareAll));
    if (!levels.back().Valid())
        return Outcome::DataFolderDenied;
    const std::optional<WideText> rootPath = FinalPath(levels.back().Get());
    if (!rootPath)
        return Outcome::DataFolderDenied;
    WideText expected = *rootPath;

    // Each level is opened inside the one before, through its handle, and
    // must be the plain folder that the one before lists under that name,
    // and be found where the name says, before the walk goes into it.
    std::size_t left = 1;
    for (const wchar_t c : appName)
        left += c == L'\\' ? 1 : 0;
    std::size_t begin = 0;
    for (;; --left) {
        const std::size_t end = appName.find(L'\\', begin);
        const WideText level = appName.substr(begin, end == WideText::npos ? WideText::npos : end - begin);
        const bool last = end == WideText::npos;
        ScopedHandle next;
        if (const StepFailure failure = OpenLevel(levels.back().Get(), level, last, use, next, making, left))
            return failure;
        if (!IsPlainEntry(levels.back().Get(), level, next.Get()))
            return Outcome::DataFolderLinked;
        expected += L'\\' + level;
        const std::optional<WideText> actual = FinalPath(next.Get());
        if (!actual)
            return Outcome::DataFolderDenied;
        if (!SamePath(*actual, expected))
            return Outcome::DataFolderLinked;
        levels.push_back(std::move(next));
        if (last)
            break;
        begin = end + 1;
    }

    chain = std::move(levels);
    return std::nullopt;
}

StepFailure OpenPlainDataFolder(const WideText& documents, const WideText& appName, FolderUse use,
                                           ScopedHandle& held, LevelMaking* making)
{
    held.Close();
    FolderChain chain;
    if (const StepFailure failure = HoldDataFolder(documents, appName, use, chain, making))
        return failure;
    held = std::move(chain.back());
    return std::nullopt;
}

}  // namespace AdvancedEntrySilent
