// File operations relative to a folder held open: the name is looked up in
// that folder object itself, never through a path from a drive down, so a
// folder renamed, swapped or replaced by a link after it was opened does not
// lead them elsewhere. Built on ntdll, reached at run time (ntdll is mapped
// into every process; the module imports nothing more for it).
#pragma once

#include "WideText.h"

#include <windows.h>

#include <cstddef>

namespace AdvancedEntrySilent {

// Opens or creates `name` (one level, no backslash) in the folder `folder`
// holds, with NtCreateFile: `access`, `attributes`, `share`, `disposition`
// (FILE_OPEN, FILE_CREATE, FILE_OPEN_IF, ...) and `options`
// (FILE_NON_DIRECTORY_FILE, FILE_OPEN_REPARSE_POINT, ...) as NtCreateFile
// takes them; FILE_SYNCHRONOUS_IO_NONALERT and SYNCHRONIZE are always added,
// and a named pipe's server gets the identification level only (it may
// identify the caller, never impersonate it).
// The name is matched without regard to letter case. Returns the Win32 error
// code (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_FILE_EXISTS, ...); `file`
// receives the handle only on success and must then be closed by the caller;
// `created`, when given, says on success whether the call made the entry.
DWORD OpenInFolder(HANDLE folder, WideView name, ACCESS_MASK access, ULONG attributes, ULONG share,
                   ULONG disposition, ULONG options, HANDLE& file, bool* created = nullptr);

// Renames the open `file` (opened with DELETE access) to `name` in the folder
// `folder` holds, replacing a file of that name. Returns the Win32 error code;
// on failure nothing is renamed.
DWORD RenameInFolder(HANDLE file, HANDLE folder, WideView name);

// Marks the open `file` (opened with DELETE access) to be deleted when its
// last handle closes: a link opened with FILE_OPEN_REPARSE_POINT goes as a
// link. Returns the Win32 error code: ERROR_DIR_NOT_EMPTY for a folder that
// holds anything (Windows refuses to mark it; Wine marks it, and its removal
// at the close fails).
DWORD DeleteByHandle(HANDLE file);

// One entry of a folder listing; `Name` is not NUL-terminated.
struct FolderEntry {
    const wchar_t* Name;
    std::size_t NameLength;  // in characters
    DWORD Attributes;
    ULONGLONG FileId;  // 0 where the file system lists none
};

// The room ListFolder lists into: 64 KB, aligned for the entries.
constexpr std::size_t kListingRoom = 8192;

// Lists the folder `folder` holds (opened with FILE_LIST_DIRECTORY) through
// that handle, from its first entry ("." and ".." included), calling
// `visit(const FolderEntry&)` for each until it returns false, into
// `listing` (kListingRoom items, zeroed or not). Returns ERROR_SUCCESS when
// the listing ended or `visit` stopped it, else the Win32 error that broke
// it off.
template <typename Visit>
DWORD ListFolderInto(HANDLE folder, Block<LONGLONG>& listing, Visit visit)
{
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder, kind, listing.data(),
                                        static_cast<DWORD>(listing.size() * sizeof(LONGLONG)))) {
        kind = FileIdBothDirectoryInfo;
        const unsigned char* entry = reinterpret_cast<const unsigned char*>(listing.data());
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* const info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(entry);
            const FolderEntry listed{info->FileName, info->FileNameLength / sizeof(wchar_t), info->FileAttributes,
                                     static_cast<ULONGLONG>(info->FileId.QuadPart)};
            if (!visit(listed))
                return ERROR_SUCCESS;
            if (info->NextEntryOffset == 0)
                break;
            entry += info->NextEntryOffset;
        }
    }
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

// ListFolderInto with room of its own: ERROR_NOT_ENOUGH_MEMORY when there is
// none.
template <typename Visit>
DWORD ListFolder(HANDLE folder, Visit visit)
{
    Block<LONGLONG> listing;
    if (!listing.Allocate(kListingRoom))
        return ERROR_NOT_ENOUGH_MEMORY;
    return ListFolderInto(folder, listing, visit);
}

}  // namespace AdvancedEntrySilent
