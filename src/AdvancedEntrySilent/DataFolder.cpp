/*
 * Proves that the data folder really lies below the documents folder, then hands it over pinned.
 * The documents folder is opened briefly to learn its resolved path, and the application name is
 * appended to give the expected path. The data folder is then opened, resolved the same way and
 * compared with it. The path is read from the very handle the caller receives, so the folder that
 * was checked is the folder that is held.
 */
#include "DataFolder.h"

#include <windows.h>

#include <optional>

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

bool IsFolder(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileInformationByHandle(handle, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The path of the open file or folder with every link resolved, in the
// "\\?\C:\..." form, without a trailing backslash.
std::optional<WideText> FinalPath(HANDLE handle)
{
    // The first try has room for MAX_PATH characters. A longer path returns the size it needs,
    // terminator included: 300 characters give 301, the buffer grows to 302, and the second try
    // returns 300, which fits.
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
    // Case is ignored because the expected path ends in the name as the installer spells it, while
    // the resolved one carries the spelling on disk.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

bool OpenPlainDataFolder(const WideText& documents, const WideText& appName, ScopedHandle& held,
                         Outcome& failure)
{
    held.Close();
    // Stands for each early return below that sets no outcome of its own.
    failure = Outcome::DataFolderDenied;
    std::optional<WideText> expected;
    {
        ScopedHandle root(OpenFolder(documents, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
        if (!root.Valid())
            return false;
        const std::optional<WideText> rootPath = FinalPath(root.Get());
        if (!rootPath)
            return false;
        expected = *rootPath + L'\\' + appName;
    }

    const WideText path = JoinPath(documents, appName);
    const DWORD listing = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    // Leaving out delete sharing is what pins the folder. The right to add files is asked for too,
    // but a refusal of it alone does not end the check.
    ScopedHandle folder(OpenFolder(path, listing | FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE));
    DWORD error = folder.Valid() ? ERROR_SUCCESS : GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        // Creating the file will then fail and say so.
        folder.Reset(OpenFolder(path, listing, FILE_SHARE_READ | FILE_SHARE_WRITE));
        error = folder.Valid() ? ERROR_SUCCESS : GetLastError();
    }
    if (!folder.Valid()) {
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            failure = Outcome::DataFolderMissing;
        else if (error == ERROR_DIRECTORY)
            failure = Outcome::DataFolderNotFolder;
        return false;
    }
    // A plain file can get this far, since the listing and add-file rights have the same bits as
    // reading and writing a file's data.
    if (!IsFolder(folder.Get())) {
        failure = Outcome::DataFolderNotFolder;
        return false;
    }
    const std::optional<WideText> actual = FinalPath(folder.Get());
    if (!actual)
        return false;
    if (!SamePath(*actual, *expected)) {
        failure = Outcome::DataFolderLinked;
        return false;
    }
    held.Reset(folder.Release());
    return true;
}

}  // namespace AdvancedEntrySilent
