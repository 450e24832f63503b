// The plug-in's exports. Each is thin: it checks what it was handed, calls
// the plain C++ code behind it, tells the outcome in one line of debug
// output and lets no exception cross into the installer, which is not C++.
// Every path returns 1.
#include "Exports.h"

#include "DataFolderRegistration.h"
#include "SilentConfiguration.h"

#include <new>

namespace {

using AdvancedEntrySilent::Outcome;
using AdvancedEntrySilent::Verdict;

// One line for DebugView, a debugger, or Wine's warn+debugstr channel.
// Nothing is written to disk. Building the line may fail for lack of memory;
// then nothing is told.
void Tell(const char* exportName, const Verdict& verdict) noexcept
{
    try {
        const std::string line =
            AdvancedEntrySilent::OutcomeLine("AdvancedEntrySilent", ADVANCEDENTRYSILENT_VERSION, exportName, verdict);
        OutputDebugStringA(line.c_str());
    } catch (...) {
    }
}

Verdict OutOfMemory()
{
    Verdict verdict;
    verdict.Result = Outcome::OutOfMemory;
    return verdict;
}

}  // namespace

extern "C" int __cdecl AdvancedEntry(HostFunctionTable* table)
{
    Verdict verdict = OutOfMemory();
    try {
        verdict = SilentConfiguration::Run(table);
    } catch (...) {
    }
    Tell("AdvancedEntry", verdict);
    return 1;
}

extern "C" int __cdecl EntryPoint0(HWND owner)
{
    Verdict verdict = OutOfMemory();
    try {
        verdict = DataFolderRegistration::Run(owner);
    } catch (...) {
    }
    Tell("EntryPoint0", verdict);
    return 1;
}
