// Test helper: a loaded module's heap allocations made to fail from the Nth
// on. The module's import address table is patched, for every allocator it
// imports from the C runtime (malloc, calloc, realloc, _strdup, _wcsdup) and
// from KERNEL32 (HeapAlloc, HeapReAlloc, LocalAlloc, GlobalAlloc): its calls
// then go through counting hooks, which pass to the real function until the
// run's limit and return null from then on. Calls from other modules (the
// test's own, Windows' DLLs) are not seen. x86 and x64 alike.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace TestSupport {

// Patches `module`'s import slots of the allocators above; undone when the
// object ends (the module must still be loaded then). Hooked() names the
// functions patched, "msvcrt.dll!malloc" for instance; empty when the module
// imports none of them (or its import table cannot be read).
class AllocationFaults {
public:
    explicit AllocationFaults(HMODULE module);
    ~AllocationFaults();
    AllocationFaults(const AllocationFaults&) = delete;
    AllocationFaults& operator=(const AllocationFaults&) = delete;

    const std::vector<std::string>& Hooked() const { return hooked_; }

private:
    struct Slot {
        void** address;
        void* original;
    };
    std::vector<Slot> slots_;
    std::vector<std::string> hooked_;
};

// From now on the hooked calls are counted from 0, and call `firstFailing`
// and every later one returns null (by all threads, one shared counter). A
// negative `firstFailing` lets every call through.
void FailAllocationsFrom(long firstFailing);
// Lets every call through again.
void StopFailingAllocations();
// Since the last FailAllocationsFrom: the hooked calls made, those that were
// refused, and of those the GlobalAlloc calls.
long AllocationCalls();
long RefusedAllocations();
long RefusedGlobalAllocs();

}  // namespace TestSupport
