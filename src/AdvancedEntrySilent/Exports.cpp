// The plug-in's exports. Each is thin: it checks what it was handed, calls
// the plain C++ code behind it and lets no exception cross into the
// installer, which is not C++. Every path returns 1.
#include "Exports.h"

#include "DataFolderRegistration.h"
#include "SilentConfiguration.h"

extern "C" int __cdecl AdvancedEntry(HostFunctionTable* table)
{
    if (!table || !table->PassDataFolder || !table->GetHostVariable)
        return 1;
    try {
        SilentConfiguration::Run(*table);
    } catch (...) {
    }
    return 1;
}

extern "C" int __cdecl EntryPoint0(HWND owner)
{
    try {
        DataFolderRegistration::Run(owner);
    } catch (...) {
    }
    return 1;
}
