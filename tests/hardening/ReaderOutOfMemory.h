// The reader with its allocations failing from the Nth on: each export alone
// for N = 0, 1, 2, ... until a call sees no refusal, and eight threads at
// once with one shared count. Used in process by OutOfMemoryTest and, for the
// x64 reader, by the reader-out-of-memory program it runs.
#pragma once

#include <cstdio>
#include <string>

namespace TestSupport {

// Runs the reader at `dll` for `appName`, whose data folder holds an
// index.dat with a MATERIALPATH line and whose DataFolder value is set.
// Every call must give its status of that state, or AESR_OUT_OF_MEMORY when
// an allocation was refused; no handle may stay. Gives the failures, one a
// line, "" when none. Says on `progress` (when not null) which runs start,
// so that a run that never ends is named.
std::string ReaderOutOfMemoryFailures(const std::string& dll, const std::wstring& appName, std::FILE* progress);

}  // namespace TestSupport
