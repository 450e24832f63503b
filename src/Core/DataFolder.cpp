#include "DataFolder.h"

#include <windows.h>

#include "FolderRelative.h"

#include <optional>
#include <vector>

namespace AdvancedEntrySilent {
namespace {

// Sharing is checked against opens that read, write or delete; a handle
// that only reads attributes would pin nothing, so the folder that is held
// is opened for listing as well.
HANDLE OpenFolder(const WideText& path, DWORD access, DWORD share)
{
    return CreateFileW(ExtendedPath(path).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr);
}

// The path of the open file or folder with every link resolved, in the
// "\\?\C:\..." form, without a trailing backslash.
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

// Opens the folder `name` inside the folder `parent` holds. The data folder
// itself (`last`) is opened to list it and add files to it (to list it only
// when that is denied), without delete sharing; the levels above it to list
// them.
bool OpenLevel(HANDLE parent, const WideText& name, bool last, ScopedHandle& folder, Outcome& failure)
{
    const DWORD listing = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE opened = nullptr;
    DWORD error = OpenInFolder(parent, name, last ? listing | FILE_ADD_FILE : listing, 0, share, FILE_OPEN,
                               FILE_DIRECTORY_FILE, opened);
    if (error == ERROR_ACCESS_DENIED && last) {
        // Creating the file will then fail and say so.
        error = OpenInFolder(parent, name, listing, 0, share, FILE_OPEN, FILE_DIRECTORY_FILE, opened);
    }
    if (error == ERROR_SUCCESS) {
        folder.Reset(opened);
        return true;
    }
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        failure = Outcome::DataFolderMissing;
    else if (error == ERROR_DIRECTORY)
        failure = Outcome::DataFolderNotFolder;
    else
        failure = Outcome::DataFolderDenied;
    return false;
}

bool SameName(const wchar_t* a, std::size_t aLength, const WideText& b)
{
    return CompareStringOrdinal(a, static_cast<int>(aLength), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Whether `parent`, read through its handle, lists `name` as a folder that
// is no link or mount point and is the very folder `child` holds (the same
// file ID). A name that led elsewhere when `child` was opened, or was
// swapped since, fails. A file system that lists no file IDs (0, as some
// network redirectors give) is judged by the attributes alone.
bool IsPlainEntry(HANDLE parent, const WideText& name, HANDLE child)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(child, &information) || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;
    const ULONGLONG id = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    std::vector<LONGLONG> buffer(8192);  // 64 KB, aligned for the entries
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(parent, kind, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
        kind = FileIdBothDirectoryInfo;
        const unsigned char* entry = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* const info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(entry);
            if (SameName(info->FileName, info->FileNameLength / sizeof(wchar_t), name)) {
                const DWORD attributes = info->FileAttributes;
                const ULONGLONG listed = static_cast<ULONGLONG>(info->FileId.QuadPart);
                return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                       (listed == id || listed == 0);
            }
            if (info->NextEntryOffset == 0)
                break;
            entry += info->NextEntryOffset;
        }
    }
    return false;
}

bool SamePath(const WideText& a, const WideText& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

bool OpenPlainDataFolder(const WideText& documents, const WideText& appName, ScopedHandle& held,
                         Outcome& failure)
{
    held.Close();
    failure = Outcome::DataFolderDenied;
    ScopedHandle current(OpenFolder(documents, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    if (!current.Valid())
        return false;
    const std::optional<WideText> rootPath = FinalPath(current.Get());
    if (!rootPath)
        return false;
    const WideText expected = *rootPath + L'\\' + appName;

    // Each level is opened inside the one before, through its handle, and
    // must be the plain folder that the one before lists under that name.
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = appName.find(L'\\', begin);
        const WideText level = appName.substr(begin, end == WideText::npos ? WideText::npos : end - begin);
        const bool last = end == WideText::npos;
        ScopedHandle next;
        if (!OpenLevel(current.Get(), level, last, next, failure))
            return false;
        if (!IsPlainEntry(current.Get(), level, next.Get())) {
            failure = Outcome::DataFolderLinked;
            return false;
        }
        current.Reset(next.Release());
        if (last)
            break;
        begin = end + 1;
    }

    const std::optional<WideText> actual = FinalPath(current.Get());
    if (!actual)
        return false;
    if (!SamePath(*actual, expected)) {
        failure = Outcome::DataFolderLinked;
        return false;
    }
    held.Reset(current.Release());
    return true;
}

}  // namespace AdvancedEntrySilent
