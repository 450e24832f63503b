// Test helper: a DLL loaded, called and freed again and again in one
// process, as hosts that load a plug-in for each call do, with what the
// process holds measured before and after. Used in process by LoadCycleTest
// and, for the x64 reader, by the reader-load-cycles program it runs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

struct ProcessCounts {
    DWORD tls = 0;  // the lowest free TLS index: a kept index moves it up
    long handles = 0;
    long long heap = 0;  // bytes in busy heap blocks; -1: a heap could not be walked
    unsigned long long privateBytes = 0;
};

ProcessCounts MeasureProcess();
std::string Show(const ProcessCounts& counts);

// One call into the loaded module; gives what went wrong, "" when it went as
// expected.
using ModuleCall = std::function<std::string(HMODULE)>;

struct LoadCycleRun {
    ProcessCounts afterWarmUp;  // after `warmUp` cycles
    ProcessCounts atEnd;
    std::string failure;        // the first failed load, call or free; "" when none
};

// `cycles` times: LoadLibrary(dll), the call of calls[cycle % calls.size()]
// (an empty ModuleCall: none, a load and a free only), FreeLibrary, and the
// module must be gone.
LoadCycleRun RunLoadCycles(const std::string& dll, const std::vector<ModuleCall>& calls, int cycles, int warmUp);

// What the measure allows: the same lowest free TLS index, handles, heap
// bytes and committed private bytes within 1 % of what they were after the
// warm-up;
// "" when within, else what grew.
std::string Growth(const LoadCycleRun& run);

// The reader's exports, each called with a well-formed request (the app
// name `appName`, whose data folder may not exist).
std::vector<ModuleCall> ReaderCalls(const std::wstring& appName);

}  // namespace TestSupport
