// The installer's table of callbacks, as AdvancedEntry receives it.
//
// A table of 32-bit slots counted from 0. The plug-in uses slot 5 and slot 10
// and never touches the others; their meaning belongs to the installer. Both
// callbacks are __stdcall: they take their one argument on the stack and
// remove it themselves, as the Windows API does.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Receives the application's data folder. The text is valid only during the
// call; the installer copies what it keeps. The result is ignored.
typedef void(__stdcall* PassDataFolderFn)(const char* folder);

// Returns the value of the installer variable `name` (angle brackets
// included, as in "<AppNameForDLL>"), or null when it has none. The text must
// stay valid and unchanged until AdvancedEntry returns.
typedef const char*(__stdcall* GetHostVariableFn)(const char* name);

struct HostFunctionTable {
    void*             Slot0;
    void*             Slot1;
    void*             Slot2;
    void*             Slot3;
    void*             Slot4;
    PassDataFolderFn  PassDataFolder;   // slot 5
    void*             Slot6;
    void*             Slot7;
    void*             Slot8;
    void*             Slot9;
    GetHostVariableFn GetHostVariable;  // slot 10
};

}  // extern "C"

static_assert(sizeof(void*) == 4, "the host table is a table of 32-bit slots");
static_assert(offsetof(HostFunctionTable, PassDataFolder) == 20, "PassDataFolder is slot 5");
static_assert(offsetof(HostFunctionTable, GetHostVariable) == 40, "GetHostVariable is slot 10");
