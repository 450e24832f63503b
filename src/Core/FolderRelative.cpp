#include "FolderRelative.h"

#include <winternl.h>

#include <cstring>

namespace AdvancedEntrySilent {
namespace {

using NtCreateFileFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                        ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using NtSetInformationFileFn = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
using RtlNtStatusToDosErrorFn = ULONG(NTAPI*)(NTSTATUS);

// Looked up on every call: a function-local static would need the C++
// runtime's guard, whose lock is a handle that outlives the module.
template <typename Fn>
Fn NtdllFunction(const char* name)
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
}

DWORD ErrorFromStatus(NTSTATUS status)
{
    if (NT_SUCCESS(status))
        return ERROR_SUCCESS;
    const RtlNtStatusToDosErrorFn toError = NtdllFunction<RtlNtStatusToDosErrorFn>("RtlNtStatusToDosError");
    if (!toError)
        return ERROR_GEN_FAILURE;
    const ULONG error = toError(status);
    // A failed status must not reach the caller as success, so one that translates to
    // ERROR_SUCCESS becomes a general failure.
    return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
}

// A counted name as ntdll takes it; false when it would not fit.
bool CountedName(WideView name, UNICODE_STRING& counted)
{
    if (name.empty() || name.size() > 0x7FFF / sizeof(wchar_t) || name.Find(L'\\') != WideView::kNone)
        return false;
    counted.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    counted.MaximumLength = counted.Length;
    counted.Buffer = const_cast<wchar_t*>(name.data());
    return true;
}

}  // namespace

DWORD OpenInFolder(HANDLE folder, WideView name, ACCESS_MASK access, ULONG attributes, ULONG share,
                   ULONG disposition, ULONG options, HANDLE& file, bool* created)
{
    const NtCreateFileFn create = NtdllFunction<NtCreateFileFn>("NtCreateFile");
    if (!create)
        return ERROR_PROC_NOT_FOUND;
    UNICODE_STRING counted;
    if (!CountedName(name, counted))
        return ERROR_INVALID_NAME;
    OBJECT_ATTRIBUTES object;
    std::memset(&object, 0, sizeof object);
    object.Length = sizeof object;
    object.RootDirectory = folder;
    object.ObjectName = &counted;
    object.Attributes = OBJ_CASE_INSENSITIVE;
    // A named pipe's server may identify the caller, never act as it (the
    // level a pipe's client gives otherwise lets it impersonate).
    SECURITY_QUALITY_OF_SERVICE quality;
    std::memset(&quality, 0, sizeof quality);
    quality.Length = sizeof quality;
    quality.ImpersonationLevel = SecurityIdentification;
    quality.ContextTrackingMode = SECURITY_STATIC_TRACKING;
    quality.EffectiveOnly = FALSE;
    object.SecurityQualityOfService = &quality;
    IO_STATUS_BLOCK io;
    std::memset(&io, 0, sizeof io);
    HANDLE opened = nullptr;
    const NTSTATUS status = create(&opened, access | SYNCHRONIZE, &object, &io, nullptr, attributes, share,
                                   disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (NT_SUCCESS(status)) {
        file = opened;
        if (created)
            *created = io.Information == FILE_CREATED;
    }
    return ErrorFromStatus(status);
}

DWORD RenameInFolder(HANDLE file, HANDLE folder, WideView name)
{
    const NtSetInformationFileFn setInformation = NtdllFunction<NtSetInformationFileFn>("NtSetInformationFile");
    if (!setInformation)
        return ERROR_PROC_NOT_FOUND;
    UNICODE_STRING counted;
    if (!CountedName(name, counted))
        return ERROR_INVALID_NAME;
    // The structure ends in the name, counted in bytes and without a NUL.
    const std::size_t size = offsetof(FILE_RENAME_INFORMATION, FileName) + counted.Length;
    Block<LONGLONG> buffer;  // aligned for the structure
    if (!buffer.Allocate((size + sizeof(wchar_t) + sizeof(LONGLONG) - 1) / sizeof(LONGLONG)))
        return ERROR_NOT_ENOUGH_MEMORY;
    FILE_RENAME_INFORMATION* const rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = folder;
    rename->FileNameLength = counted.Length;
    std::memcpy(rename->FileName, name.data(), counted.Length);
    IO_STATUS_BLOCK io;
    std::memset(&io, 0, sizeof io);
    return ErrorFromStatus(setInformation(file, &io, rename, static_cast<ULONG>(size), FileRenameInformation));
}

DWORD DeleteByHandle(HANDLE file)
{
    // ntdll's own call, so that a folder that is not empty says so
    // (STATUS_DIRECTORY_NOT_EMPTY) in every version of kernel32.
    const NtSetInformationFileFn setInformation = NtdllFunction<NtSetInformationFileFn>("NtSetInformationFile");
    if (!setInformation)
        return ERROR_PROC_NOT_FOUND;
    FILE_DISPOSITION_INFORMATION disposition;
    // This only marks the file; it disappears once its handles are closed, so callers still have
    // to close theirs.
    disposition.DoDeleteFile = TRUE;
    IO_STATUS_BLOCK io;
    std::memset(&io, 0, sizeof io);
    return ErrorFromStatus(setInformation(file, &io, &disposition, sizeof disposition, FileDispositionInformation));
}

}  // namespace AdvancedEntrySilent
