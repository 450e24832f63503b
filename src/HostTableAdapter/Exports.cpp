// The plug-in's exports. Each is thin: it checks what it was handed, calls
// the plain C++ code behind it, tells the outcome in one line of debug
// output; the code behind it returns every failure, out of memory included,
// as its verdict.
// Every path returns 1.
#include "Exports.h"

#include "DataFolderRegistration.h"
#include "HostTableAdapter.h"
#include "Report.h"

using AdvancedEntrySilent::Verdict;

extern "C" int __cdecl AdvancedEntry(HostFunctionTable* table)
{
    const Verdict verdict = AdvancedEntrySilent::RunHostTable(table);
    AdvancedEntrySilent::Report("AdvancedEntrySilent", "AdvancedEntry", verdict);
    return 1;
}

extern "C" int __cdecl EntryPoint0(HWND owner)
{
    const Verdict verdict = AdvancedEntrySilent::RegisterDataFolder(owner);
    AdvancedEntrySilent::Report("AdvancedEntrySilent", "EntryPoint0", verdict);
    return 1;
}
