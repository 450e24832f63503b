// The plug-in's exports. Each is thin: it checks what it was handed, calls
// the plain C++ code behind it, tells the outcome in one line of debug
// output; the code behind it returns every failure, out of memory included,
// as its verdict. The call's memory is taken first (CallMemory): without
// it, nothing is done and the outcome is out-of-memory.
// Every path returns 1.
#include "Exports.h"

#include "CallMemory.h"
#include "DataFolderRegistration.h"
#include "HostTableAdapter.h"
#include "Report.h"

using AdvancedEntrySilent::Verdict;

extern "C" int __cdecl AdvancedEntry(HostFunctionTable* table)
{
    const AdvancedEntrySilent::CallMemory memory;
    const Verdict verdict = memory.Reserved() ? AdvancedEntrySilent::RunHostTable(table)
                                              : AdvancedEntrySilent::VerdictOf(AdvancedEntrySilent::Outcome::OutOfMemory);
    AdvancedEntrySilent::Report("AdvancedEntrySilent", "AdvancedEntry", verdict);
    return 1;
}

extern "C" int __cdecl EntryPoint0(HWND owner)
{
    const AdvancedEntrySilent::CallMemory memory;
    const Verdict verdict = memory.Reserved() ? AdvancedEntrySilent::RegisterDataFolder(owner)
                                              : AdvancedEntrySilent::VerdictOf(AdvancedEntrySilent::Outcome::OutOfMemory);
    AdvancedEntrySilent::Report("AdvancedEntrySilent", "EntryPoint0", verdict);
    return 1;
}
