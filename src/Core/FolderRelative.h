// File operations relative to a folder held open: the name is looked up in
// that folder object itself, never through a path from a drive down, so a
// folder renamed, swapped or replaced by a link after it was opened does not
// lead them elsewhere. Built on ntdll, reached at run time (ntdll is mapped
// into every process; the module imports nothing more for it).
#pragma once

#include "WideText.h"

#include <windows.h>

namespace AdvancedEntrySilent {

// Opens or creates `name` (one level, no backslash) in the folder `folder`
// holds, with NtCreateFile: `access`, `attributes`, `share`, `disposition`
// (FILE_OPEN, FILE_CREATE, ...) and `options` (FILE_NON_DIRECTORY_FILE, ...)
// as NtCreateFile takes them; FILE_SYNCHRONOUS_IO_NONALERT and SYNCHRONIZE
// are always added. The name is matched without regard to letter case.
// Returns the Win32 error code (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_FILE_EXISTS, ...); `file` receives the handle only on success and
// must then be closed by the caller.
DWORD OpenInFolder(HANDLE folder, const WideText& name, ACCESS_MASK access, ULONG attributes, ULONG share,
                   ULONG disposition, ULONG options, HANDLE& file);

// Renames the open `file` (opened with DELETE access) to `name` in the folder
// `folder` holds, replacing a file of that name. Returns the Win32 error code;
// on failure nothing is renamed.
DWORD RenameInFolder(HANDLE file, HANDLE folder, const WideText& name);

// Marks the open `file` (opened with DELETE access) to be deleted when its
// last handle closes. Returns false when that is refused.
bool DeleteByHandle(HANDLE file);

}  // namespace AdvancedEntrySilent
