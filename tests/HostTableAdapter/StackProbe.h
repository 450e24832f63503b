// Measures the stack around calls across the plug-in boundary, to catch a
// calling-convention slip that the compiler cannot see: GCC restores ESP from
// EBP at the end of a function, so a wrong convention does not crash.
#pragma once

#include "HostFunctionTable.h"

#include <vector>

namespace StackProbe {

// Calls `entry(argument)` as a __cdecl function of one argument: pushes the
// argument, calls, removes the argument. `espDelta` is ESP after that minus
// ESP before: 0 for a __cdecl callee, 4 for a callee that removed its own
// argument (__stdcall).
int CallCdecl(void* entry, void* argument, int* espDelta);

// A table whose slots 5 and 10 point at stubs that record ESP on entry and
// then jump to the __stdcall handlers below. Every entry from one calling
// function must see the same ESP; a caller that takes the __stdcall
// callbacks for __cdecl leaves ESP 4 bytes off after each call.
HostFunctionTable ProbingTable();

// ESP at each callback entry since the last Reset, in order (at most 64).
std::vector<unsigned> EntryStackPointers();
void Reset();

// What the stdcall handlers answer and record.
void SetVariable(const char* name, const char* value);
unsigned HandedFolders();

}  // namespace StackProbe
