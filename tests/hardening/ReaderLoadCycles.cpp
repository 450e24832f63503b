// reader-load-cycles [CYCLES]: the reader of this program's architecture
// (AdvancedEntrySilentReader.dll beside it) loaded, called and freed CYCLES
// times (default 10,000); prints what the process held after the warm-up and
// at the end, and exits with 1 when something was kept per load or a call
// failed. LoadCycleTest runs the x64 build in a 64-bit prefix.
#include "LoadCycles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 10000;
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dll(self, length);
    dll = dll.substr(0, dll.find_last_of('\\') + 1) + "AdvancedEntrySilentReader.dll";
    const TestSupport::LoadCycleRun run =
        TestSupport::RunLoadCycles(dll, TestSupport::ReaderCalls(L"hardening-LoadCycles"), cycles, 100);
    if (!run.failure.empty()) {
        std::printf("%s: %s\n", dll.c_str(), run.failure.c_str());
        return 1;
    }
    std::printf("%s (%d-bit)\n  after 100 cycles: %s\n  after %d cycles: %s\n", dll.c_str(),
                static_cast<int>(sizeof(void*) * 8), TestSupport::Show(run.afterWarmUp).c_str(), cycles,
                TestSupport::Show(run.atEnd).c_str());
    const std::string growth = TestSupport::Growth(run);
    if (!growth.empty()) {
        std::printf("%s\n", growth.c_str());
        return 1;
    }
    return 0;
}
