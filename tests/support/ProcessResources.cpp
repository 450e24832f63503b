/*
 * Takes three independent readings of the calling process: its open handles, the busy bytes on its
 * heaps and its committed private pages. Nothing is kept between calls, so a change shows only by
 * comparing two readings. The two signed results use -1 for failure, which a caller must rule out
 * before subtracting.
 */
#include "ProcessResources.h"

#include <windows.h>

#include <vector>

namespace TestSupport {

long HandleCount()
{
    typedef LONG(WINAPI * QueryFn)(ULONG, PVOID, ULONG, PULONG);
    struct Entry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT handle;
        PVOID object;
        ULONG access;
    };
    const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return -1;
    const ULONG kSystemHandleInformation = 16;
    std::vector<BYTE> buffer(1 << 16);
    for (;;) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0)
            break;
        // Any nonzero status doubles the buffer, starting from 64 KiB. A size of 64 MiB is not yet
        // above the limit, so 128 MiB is the last one tried.
        if (buffer.size() > (1u << 26))
            return -1;
        buffer.resize(buffer.size() * 2);
    }
    const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    // The entries follow the 4-byte count at pointer alignment: offset 4 in a 32-bit process, 8 in
    // a 64-bit one.
    const Entry* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
    const ULONG self = GetCurrentProcessId();
    long mine = 0;
    for (ULONG i = 0; i < count; ++i)
        if (entries[i].ownerPid == self)
            ++mine;
    return mine;
}

long long HeapBytesInUse()
{
    std::vector<HANDLE> heaps(16);
    for (;;) {
        const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
        if (count == 0)
            return -1;
        if (count <= heaps.size()) {
            heaps.resize(count);
            break;
        }
        // A count above the array's size means it was too small: 20 heaps against 16 slots retries
        // with 36.
        heaps.resize(count + 16);
    }
    long long total = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap))
            return -1;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        // HeapWalk returns false at the end and on an error alike. The last error tells them apart
        // and is read before HeapUnlock can change it.
        const bool walked = GetLastError() == ERROR_NO_MORE_ITEMS;
        HeapUnlock(heap);
        if (!walked)
            return -1;
    }
    return total;
}

unsigned long long CommittedPrivateBytes()
{
    unsigned long long committed = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            committed += region.RegionSize;
        const char* const next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // Ends the walk if the sum wraps past the top of the address space.
        if (next <= address)
            break;
        address = next;
    }
    return committed;
}

}  // namespace TestSupport
