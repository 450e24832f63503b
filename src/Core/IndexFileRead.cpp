#include "IndexFileRead.h"

#include "ConfigFile.h"
#include "DataFolder.h"
#include "FolderRelative.h"
#include "ScopedHandle.h"

namespace AdvancedEntrySilent {

IndexRead ReadIndexFileIn(HANDLE folder, const WideText& folderPath, const WideText& name, std::string& bytes,
                          DWORD& error)
{
    error = ERROR_SUCCESS;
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
    const std::optional<WideText> found = FinalPath(file.Get());
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        information.nNumberOfLinks != 1 || !found || !SamePath(*found, folderPath + L'\\' + name))
        return IndexRead::NotPlain;
    if (information.nFileSizeHigh != 0 || information.nFileSizeLow > kMaxIndexFileBytes)
        return IndexRead::TooLarge;
    // One byte more than the file had: a file that grew since shows by it.
    std::string read(static_cast<std::size_t>(information.nFileSizeLow) + 1, '\0');
    std::size_t done = 0;
    while (done < read.size()) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), &read[done], static_cast<DWORD>(read.size() - done), &got, nullptr)) {
            error = GetLastError();
            return IndexRead::Failed;
        }
        if (got == 0)
            break;
        done += got;
    }
    if (done > kMaxIndexFileBytes)
        return IndexRead::TooLarge;
    read.resize(done);
    bytes = std::move(read);
    return IndexRead::Whole;
}

}  // namespace AdvancedEntrySilent
