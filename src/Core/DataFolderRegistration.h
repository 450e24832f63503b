// EntryPoint0's work, for every adapter that registers the data folder.
#pragma once

#include "Outcome.h"

#include <windows.h>

namespace AdvancedEntrySilent {

// The key below HKEY_LOCAL_MACHINE and the value that hold the folder.
constexpr const char* kKeyPath = "SOFTWARE\\Varnholt\\Quenby";
constexpr const char* kValueName = "DataFolder";

// Asks Windows for the common documents folder (`owner` goes to the query as
// its owner window), creates HKLM\SOFTWARE\Varnholt\Quenby with every missing
// level, and stores the folder there as the REG_SZ value "DataFolder":
// Outcome::Stored, with the folder as detail. Stores nothing when the query
// fails (NoDocumentsFolder), when the ANSI code page cannot spell the folder
// exactly, no best fit (DocumentsNotSpelled), or when the key cannot be
// created or written (KeyNotWritable, the registry's code as detail). Every
// key it opens is closed again. May throw std::bad_alloc.
Verdict RegisterDataFolder(HWND owner);

}  // namespace AdvancedEntrySilent
