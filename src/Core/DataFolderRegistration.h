// EntryPoint0's work and its undoing, for every adapter that registers the
// data folder. The plug-in is a 32-bit DLL: the value lands in the 32-bit
// registry view, where a 32-bit application reads it, and its removal works
// in that view whatever view the calling script has chosen.
#pragma once

#include "Outcome.h"
#include "WideText.h"

#include <windows.h>

namespace AdvancedEntrySilent {

// The key below HKEY_LOCAL_MACHINE and the value that hold the folder; the
// key's path as a literal, so that the keys below it and the wide form are
// spelled from it.
#define ADVANCEDENTRYSILENT_KEY_PATH "SOFTWARE\\Varnholt\\Quenby"
constexpr const char* kKeyPath = ADVANCEDENTRYSILENT_KEY_PATH;
constexpr const wchar_t* kKeyPathWide = L"" ADVANCEDENTRYSILENT_KEY_PATH;
// The key's levels that the product's steps make, the deepest first: each
// one's parent and its own name (an uninstall removes them while empty).
struct KeyLevel {
    const wchar_t* Parent;
    const wchar_t* Name;
};
constexpr KeyLevel kKeyLevels[] = {
    {L"SOFTWARE\\Varnholt", L"Quenby"},
    {L"SOFTWARE", L"Varnholt"},
};
#define ADVANCEDENTRYSILENT_VALUE_NAME "DataFolder"
constexpr const char* kValueName = ADVANCEDENTRYSILENT_VALUE_NAME;
constexpr const wchar_t* kValueNameWide = L"" ADVANCEDENTRYSILENT_VALUE_NAME;

// Asks Windows for the common documents folder (`owner` goes to the query as
// its owner window), creates HKLM\SOFTWARE\Varnholt\Quenby with every missing
// level, and stores the folder there, normalised (no trailing backslash but
// a drive root's), as the REG_SZ value "DataFolder": Outcome::Stored, with
// the folder as detail. Stores nothing when the query fails
// (NoDocumentsFolder), when the ANSI code page cannot spell the folder
// exactly, no best fit (DocumentsNotSpelled), or when the key cannot be
// created or written (KeyNotWritable, the registry's code as detail). Every
// key it opens is closed again. OutOfMemory when there is no memory for
// the folder's spellings (nothing stored).
Verdict RegisterDataFolder(HWND owner);

// Deletes the value "DataFolder" from HKLM\SOFTWARE\Varnholt\Quenby in the
// 32-bit view (KEY_WOW64_32KEY); the key and its other values stay.
// Outcome::Unregistered when the value is gone, also when it or the key was
// never there; KeyNotWritable (the registry's code as detail) when the key
// cannot be opened for writing or the value cannot be deleted.
Verdict UnregisterDataFolder();

// Reads the folder a registration stored, as an application does: the value
// "DataFolder" of HKLM\SOFTWARE\Varnholt\Quenby in the 32-bit view.
// ERROR_SUCCESS with `folder`, its text up to the first NUL (a value stored
// without one ends with its data); ERROR_DATATYPE_MISMATCH for a value that
// is no REG_SZ; else the registry's error (ERROR_FILE_NOT_FOUND: no key or
// no value), ERROR_NOT_ENOUGH_MEMORY when there is no memory for it; `folder`
// unchanged but on success. The key is closed on every path.
LONG ReadRegisteredFolder(WideText& folder);

}  // namespace AdvancedEntrySilent
