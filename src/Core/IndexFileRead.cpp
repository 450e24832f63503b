#include "IndexFileRead.h"

#include "ConfigFile.h"
#include "DataFolder.h"
#include "FolderRelative.h"
#include "ScopedHandle.h"

namespace AdvancedEntrySilent {

IndexRead ReadIndexFileIn(HANDLE folder, WideView folderPath, WideView name, Text& bytes, DWORD& error)
{
    error = ERROR_SUCCESS;
    // The room for the file's path and its bytes comes first.
    WideText expected;
    Text read;
    if (!expected.Reserve(folderPath.size() + 1 + name.size()) || !read.Reserve(kMaxIndexFileBytes + 1)) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return IndexRead::Failed;
    }
    HANDLE opened = nullptr;
    const DWORD opening = OpenInFolder(folder, name, FILE_GENERIC_READ, 0, kShareAll, FILE_OPEN,
                                       FILE_OPEN_REPARSE_POINT | FILE_NON_DIRECTORY_FILE, opened);
    if (opening == ERROR_FILE_NOT_FOUND || opening == ERROR_PATH_NOT_FOUND || opening == ERROR_DIRECTORY)
        return IndexRead::Missing;
    if (opening != ERROR_SUCCESS) {
        error = opening;
        return IndexRead::Failed;
    }
    const ScopedHandle file(opened);
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &information))
        return IndexRead::NotPlain;
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        information.nNumberOfLinks != 1)
        return IndexRead::NotPlain;
    WideText found;
    const Found final = FinalPath(file.Get(), found);
    if (final == Found::NoMemory) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return IndexRead::Failed;
    }
    if (final == Found::No || !expected.Append(folderPath) || !expected.Append(L'\\') || !expected.Append(name) ||
        !SamePath(found, expected))
        return IndexRead::NotPlain;
    if (information.nFileSizeHigh != 0 || information.nFileSizeLow > kMaxIndexFileBytes)
        return IndexRead::TooLarge;
    // One byte more than the file had: a file that grew since shows by it.
    const std::size_t wanted = static_cast<std::size_t>(information.nFileSizeLow) + 1;
    if (!read.Resize(wanted))
        return IndexRead::Failed;  // not reached: the room is reserved
    std::size_t done = 0;
    while (done < wanted) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), read.data() + done, static_cast<DWORD>(wanted - done), &got, nullptr)) {
            error = GetLastError();
            return IndexRead::Failed;
        }
        if (got == 0)
            break;
        done += got;
    }
    if (done > kMaxIndexFileBytes)
        return IndexRead::TooLarge;
    read.Cut(done);
    bytes = std::move(read);
    return IndexRead::Whole;
}

}  // namespace AdvancedEntrySilent
