// The plug-in's exports, undecorated through AdvancedEntrySilent.def.
// Both are __cdecl (the caller removes the argument), return 1 on every path
// and throw nothing.
#pragma once

#include "HostFunctionTable.h"

#include <windows.h>

extern "C" {

// Ordinal 1. Silent configuration from the installer's command line: hands
// the installer the application's data folder and, for a `path=` option,
// writes "index.dat" there. A null table, or a null slot 5 or 10, calls nothing.
// Tells how the call ended in one OutputDebugStringA line:
// "AdvancedEntrySilent <version>: AdvancedEntry: <outcome word>[: <detail>]".
int __cdecl AdvancedEntry(HostFunctionTable* table);

// Ordinal 2. Stores Windows' common documents folder as the REG_SZ value
// "DataFolder" under HKEY_LOCAL_MACHINE\SOFTWARE\Varnholt\Quenby, creating
// the key. `owner` goes to the folder query as its owner window. Tells its
// outcome as AdvancedEntry does, with the export name "EntryPoint0".
int __cdecl EntryPoint0(HWND owner);

}  // extern "C"
