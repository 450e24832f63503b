// Runs one of the Windows Installer actions and stops the process dead after
// its Nth call that can change something (a registry key or value made or
// flushed, a file or folder opened or made, a write, a flush, a rename or a
// delete): what a kill at that point leaves, without a race.
//   RollbackStopProbe.exe ACTION N APPNAME MATERIALPATH DATAFILE
// writes the CustomActionData Prepare made for the action's rollback
// (ACTIONRollback) to DATAFILE (UTF-16), then runs ACTION; exit code 9 when
// it was stopped, 0 when the action ended before its Nth such call.
#include "MsiSession.h"

#include <windows.h>
#include <shellapi.h>
#include <winternl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

long g_left = 0;

void Step()
{
    if (--g_left == 0)
        TerminateProcess(GetCurrentProcess(), 9);
}

using NtCreateFileFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                        ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using NtSetInformationFileFn = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
NtCreateFileFn g_ntCreateFile;
NtSetInformationFileFn g_ntSetInformationFile;

NTSTATUS NTAPI StopNtCreateFile(PHANDLE a, ACCESS_MASK b, POBJECT_ATTRIBUTES c, PIO_STATUS_BLOCK d, PLARGE_INTEGER e,
                                ULONG f, ULONG g, ULONG h, ULONG i, PVOID j, ULONG k)
{
    const NTSTATUS status = g_ntCreateFile(a, b, c, d, e, f, g, h, i, j, k);
    Step();
    return status;
}
NTSTATUS NTAPI StopNtSetInformationFile(HANDLE a, PIO_STATUS_BLOCK b, PVOID c, ULONG d, FILE_INFORMATION_CLASS e)
{
    const NTSTATUS status = g_ntSetInformationFile(a, b, c, d, e);
    Step();
    return status;
}
BOOL WINAPI StopWriteFile(HANDLE a, LPCVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e)
{
    const BOOL done = WriteFile(a, b, c, d, e);
    Step();
    return done;
}
BOOL WINAPI StopFlushFileBuffers(HANDLE a)
{
    const BOOL done = FlushFileBuffers(a);
    Step();
    return done;
}
BOOL WINAPI StopSetFileInformationByHandle(HANDLE a, FILE_INFO_BY_HANDLE_CLASS b, LPVOID c, DWORD d)
{
    const BOOL done = SetFileInformationByHandle(a, b, c, d);
    Step();
    return done;
}
LONG WINAPI StopRegCreateKeyExW(HKEY a, LPCWSTR b, DWORD c, LPWSTR d, DWORD e, REGSAM f, const SECURITY_ATTRIBUTES* g,
                                PHKEY h, LPDWORD i)
{
    const LONG status = RegCreateKeyExW(a, b, c, d, e, f, const_cast<SECURITY_ATTRIBUTES*>(g), h, i);
    Step();
    return status;
}
LONG WINAPI StopRegSetValueExW(HKEY a, LPCWSTR b, DWORD c, DWORD d, const BYTE* e, DWORD f)
{
    const LONG status = RegSetValueExW(a, b, c, d, e, f);
    Step();
    return status;
}
LONG WINAPI StopRegSetValueExA(HKEY a, LPCSTR b, DWORD c, DWORD d, const BYTE* e, DWORD f)
{
    const LONG status = RegSetValueExA(a, b, c, d, e, f);
    Step();
    return status;
}
LONG WINAPI StopRegCreateKeyExA(HKEY a, LPCSTR b, DWORD c, LPSTR d, DWORD e, REGSAM f, const SECURITY_ATTRIBUTES* g,
                                PHKEY h, LPDWORD i)
{
    const LONG status = RegCreateKeyExA(a, b, c, d, e, f, const_cast<SECURITY_ATTRIBUTES*>(g), h, i);
    Step();
    return status;
}
LONG WINAPI StopRegFlushKey(HKEY a)
{
    const LONG status = RegFlushKey(a);
    Step();
    return status;
}
FARPROC WINAPI StopGetProcAddress(HMODULE module, LPCSTR name)
{
    const FARPROC found = GetProcAddress(module, name);
    if (reinterpret_cast<ULONG_PTR>(name) > 0xFFFF && found != nullptr) {
        if (std::strcmp(name, "NtCreateFile") == 0) {
            g_ntCreateFile = reinterpret_cast<NtCreateFileFn>(reinterpret_cast<void*>(found));
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(StopNtCreateFile));
        }
        if (std::strcmp(name, "NtSetInformationFile") == 0) {
            g_ntSetInformationFile = reinterpret_cast<NtSetInformationFileFn>(reinterpret_cast<void*>(found));
            return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(StopNtSetInformationFile));
        }
    }
    return found;
}

struct Hook {
    const char* name;
    void* replacement;
};

// Points the module's imports of the hooked functions at the stand-ins.
int HookImports(HMODULE module)
{
    const Hook hooks[] = {
        {"WriteFile", reinterpret_cast<void*>(StopWriteFile)},
        {"FlushFileBuffers", reinterpret_cast<void*>(StopFlushFileBuffers)},
        {"SetFileInformationByHandle", reinterpret_cast<void*>(StopSetFileInformationByHandle)},
        {"RegCreateKeyExW", reinterpret_cast<void*>(StopRegCreateKeyExW)},
        {"RegCreateKeyExA", reinterpret_cast<void*>(StopRegCreateKeyExA)},
        {"RegSetValueExW", reinterpret_cast<void*>(StopRegSetValueExW)},
        {"RegSetValueExA", reinterpret_cast<void*>(StopRegSetValueExA)},
        {"RegFlushKey", reinterpret_cast<void*>(StopRegFlushKey)},
        {"GetProcAddress", reinterpret_cast<void*>(StopGetProcAddress)},
    };
    auto* const base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int hooked = 0;
    for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (const Hook& hook : hooks) {
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), hook.name) != 0)
                    continue;
                DWORD protection = 0;
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook.replacement);
                VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
                ++hooked;
            }
        }
    }
    return hooked;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr || count != 6) {
        std::fprintf(stderr, "usage: RollbackStopProbe ACTION N APPNAME MATERIALPATH DATAFILE\n");
        return 2;
    }
    const std::wstring wideAction = argv[1];
    const std::string action(wideAction.begin(), wideAction.end());
    g_left = std::wcstol(argv[2], nullptr, 10);
    RollbackTests::MsiSession session;
    if (!session.Ready()) {
        std::fprintf(stderr, "no session\n");
        return 3;
    }
    session.Prepare(argv[3], argv[4]);
    const std::wstring data = session.DataFor((action + "Rollback").c_str());
    const HANDLE file = CreateFileW(argv[5], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE ||
        !WriteFile(file, data.data(), static_cast<DWORD>(data.size() * sizeof(wchar_t)), &written, nullptr)) {
        std::fprintf(stderr, "the data file cannot be written\n");
        return 4;
    }
    CloseHandle(file);
    if (HookImports(session.Module()) == 0) {
        std::fprintf(stderr, "nothing hooked\n");
        return 5;
    }
    std::printf("%s\n", session.Run(action.c_str()).c_str());
    return 0;
}
