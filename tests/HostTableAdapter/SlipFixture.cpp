// A plug-in with the two calling-convention slips the probe must catch. It
// exists only to show that the stack checks can fail.
#include "HostFunctionTable.h"

// Removes its own argument, as __stdcall does, while callers expect __cdecl.
extern "C" int __stdcall StdcallEntry(HostFunctionTable*)
{
    return 1;
}

// Calls the installer's __stdcall callbacks as if they were __cdecl.
extern "C" int __cdecl CdeclCallbacks(HostFunctionTable* table)
{
    typedef const char*(__cdecl * CdeclGet)(const char*);
    typedef void(__cdecl * CdeclPass)(const char*);
    const auto get = reinterpret_cast<CdeclGet>(reinterpret_cast<void*>(table->GetHostVariable));
    const auto pass = reinterpret_cast<CdeclPass>(reinterpret_cast<void*>(table->PassDataFolder));
    const char* first = get("<InstallerCommandLine>");
    const char* second = get("<AppNameForDLL>");
    pass(first && second ? first : "none");
    return 1;
}
