#include "AllocationFaults.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <cwchar>

namespace TestSupport {

namespace {

std::atomic<long> g_firstFailing{-1};
std::atomic<long> g_calls{0};
std::atomic<long> g_refused{0};
std::atomic<long> g_refusedGlobal{0};

// Counts the call; true when it is to fail.
bool Refuse()
{
    const long first = g_firstFailing.load();
    if (first < 0)
        return false;
    if (g_calls.fetch_add(1) < first)
        return false;
    g_refused.fetch_add(1);
    return true;
}

using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
using StrdupFn = char*(__cdecl*)(const char*);
using WcsdupFn = wchar_t*(__cdecl*)(const wchar_t*);
using HeapAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);
using HeapReAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T);
using LocalAllocFn = HLOCAL(WINAPI*)(UINT, SIZE_T);
using GlobalAllocFn = HGLOBAL(WINAPI*)(UINT, SIZE_T);

// The real functions, taken from the first slot patched (the same for
// every module of the process).
MallocFn g_malloc;
CallocFn g_calloc;
ReallocFn g_realloc;
StrdupFn g_strdup;
WcsdupFn g_wcsdup;
HeapAllocFn g_heapAlloc;
HeapReAllocFn g_heapReAlloc;
LocalAllocFn g_localAlloc;
GlobalAllocFn g_globalAlloc;

void* __cdecl HookMalloc(size_t size) { return Refuse() ? nullptr : g_malloc(size); }
void* __cdecl HookCalloc(size_t count, size_t size) { return Refuse() ? nullptr : g_calloc(count, size); }
void* __cdecl HookRealloc(void* block, size_t size) { return Refuse() ? nullptr : g_realloc(block, size); }
char* __cdecl HookStrdup(const char* text) { return Refuse() ? nullptr : g_strdup(text); }
wchar_t* __cdecl HookWcsdup(const wchar_t* text) { return Refuse() ? nullptr : g_wcsdup(text); }
LPVOID WINAPI HookHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size)
{
    return Refuse() ? nullptr : g_heapAlloc(heap, flags, size);
}
LPVOID WINAPI HookHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T size)
{
    return Refuse() ? nullptr : g_heapReAlloc(heap, flags, block, size);
}
HLOCAL WINAPI HookLocalAlloc(UINT flags, SIZE_T size) { return Refuse() ? nullptr : g_localAlloc(flags, size); }
HGLOBAL WINAPI HookGlobalAlloc(UINT flags, SIZE_T size)
{
    if (!Refuse())
        return g_globalAlloc(flags, size);
    g_refusedGlobal.fetch_add(1);
    return nullptr;
}

struct Hook {
    bool runtime;  // from the C runtime; else from KERNEL32
    const char* name;
    void* hook;
    void** real;
};

template <class Fn>
Hook MakeHook(bool runtime, const char* name, Fn hook, Fn& real)
{
    return Hook{runtime, name, reinterpret_cast<void*>(hook), reinterpret_cast<void**>(&real)};
}

const Hook* Hooks(size_t& count)
{
    static const Hook hooks[] = {
        MakeHook(true, "malloc", &HookMalloc, g_malloc),
        MakeHook(true, "calloc", &HookCalloc, g_calloc),
        MakeHook(true, "realloc", &HookRealloc, g_realloc),
        MakeHook(true, "_strdup", &HookStrdup, g_strdup),
        MakeHook(true, "_wcsdup", &HookWcsdup, g_wcsdup),
        MakeHook(false, "HeapAlloc", &HookHeapAlloc, g_heapAlloc),
        MakeHook(false, "HeapReAlloc", &HookHeapReAlloc, g_heapReAlloc),
        MakeHook(false, "LocalAlloc", &HookLocalAlloc, g_localAlloc),
        MakeHook(false, "GlobalAlloc", &HookGlobalAlloc, g_globalAlloc),
    };
    count = sizeof hooks / sizeof hooks[0];
    return hooks;
}

bool StartsWith(const char* text, const char* prefix)
{
    return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

// msvcrt.dll, a versioned msvcr*.dll, the UCRT; KERNEL32 and its heap API set.
bool IsRuntime(const char* dll)
{
    return StartsWith(dll, "msvcr") || StartsWith(dll, "ucrtbase") || StartsWith(dll, "api-ms-win-crt-heap-");
}
bool IsKernel(const char* dll)
{
    return _stricmp(dll, "kernel32.dll") == 0 || StartsWith(dll, "api-ms-win-core-heap-") ||
           StartsWith(dll, "api-ms-win-core-memory-");
}

}  // namespace

AllocationFaults::AllocationFaults(HMODULE module)
{
    auto* const base = reinterpret_cast<unsigned char*>(module);
    if (!base)
        return;
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return;
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    size_t hookCount = 0;
    const Hook* const hooks = Hooks(hookCount);
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        const char* const dll = reinterpret_cast<const char*>(base + d->Name);
        const bool runtime = IsRuntime(dll);
        if (!runtime && !IsKernel(dll))
            continue;
        // The names, in the lookup table (or in the slots themselves before
        // binding, when a linker left no lookup table).
        const DWORD namesAt = d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + namesAt);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* const byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const char* const name = reinterpret_cast<const char*>(byName->Name);
            for (size_t h = 0; h < hookCount; ++h) {
                if (hooks[h].runtime != runtime || std::strcmp(hooks[h].name, name) != 0)
                    continue;
                void** const address = reinterpret_cast<void**>(&slot->u1.Function);
                DWORD protection = 0;
                if (!VirtualProtect(address, sizeof(void*), PAGE_READWRITE, &protection))
                    break;
                if (!*hooks[h].real)
                    *hooks[h].real = *address;
                slots_.push_back(Slot{address, *address});
                *address = hooks[h].hook;
                VirtualProtect(address, sizeof(void*), protection, &protection);
                FlushInstructionCache(GetCurrentProcess(), address, sizeof(void*));
                hooked_.push_back(std::string(dll) + "!" + name);
                break;
            }
        }
    }
}

AllocationFaults::~AllocationFaults()
{
    StopFailingAllocations();
    for (const Slot& slot : slots_) {
        DWORD protection = 0;
        if (VirtualProtect(slot.address, sizeof(void*), PAGE_READWRITE, &protection)) {
            *slot.address = slot.original;
            VirtualProtect(slot.address, sizeof(void*), protection, &protection);
        }
    }
}

void FailAllocationsFrom(long firstFailing)
{
    g_firstFailing.store(-1);
    g_calls.store(0);
    g_refused.store(0);
    g_refusedGlobal.store(0);
    g_firstFailing.store(firstFailing);
}

void StopFailingAllocations()
{
    g_firstFailing.store(-1);
}

long AllocationCalls()
{
    return g_calls.load();
}

long RefusedAllocations()
{
    return g_refused.load();
}

long RefusedGlobalAllocs()
{
    return g_refusedGlobal.load();
}

}  // namespace TestSupport
