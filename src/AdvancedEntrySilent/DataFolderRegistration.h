// The work of EntryPoint0 behind the export boundary.
#pragma once

#include <windows.h>

namespace DataFolderRegistration {

// The key below HKEY_LOCAL_MACHINE and the value that hold the folder.
constexpr const char* kKeyPath = "SOFTWARE\\Varnholt\\Quenby";
constexpr const char* kValueName = "DataFolder";

// Asks Windows for the common documents folder (`owner` goes to the query as
// its owner window), creates HKLM\SOFTWARE\Varnholt\Quenby with every missing
// level, and stores the folder there as the REG_SZ value "DataFolder". Stores
// nothing when the query fails, when the ANSI code page cannot spell the
// folder exactly (no best fit), or when the key cannot be created or opened
// for full access. Every key it opens is closed again.
void Run(HWND owner);

}  // namespace DataFolderRegistration
