// Test helper: what this process holds, measured the same way on Windows and
// under Wine (where GetProcessHandleCount and PrivateUsage give 0).
#pragma once

namespace TestSupport {

// Handles this process holds, counted from the system's handle table
// (NtQuerySystemInformation); -1 when the table cannot be read.
long HandleCount();

// Bytes held in busy blocks of all the process's heaps (msvcrt's malloc, a
// DLL's new and Wine's own allocations among them); -1 when a heap cannot be
// walked. Exact to the byte, where PrivateUsage moves in whole pages and not
// at all while a heap has free room.
long long HeapBytesInUse();

// Committed private memory of the process, summed over its address space
// (VirtualQuery): what PrivateUsage counts on Windows.
unsigned long long CommittedPrivateBytes();

}  // namespace TestSupport
