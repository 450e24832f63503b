// What a rollback needs, kept where only the installer can write: one
// registry key a step, below HKLM\SOFTWARE\Varnholt\Quenby\KeptState in the
// 32-bit view (KEY_WOW64_32KEY), named for the step and for the install
// that made it, never a file in the data folder, which every local user can
// write. The key is non-volatile and flushed once complete, so that a
// rollback that Windows Installer resumes after a restart still finds it.
//
// A state is written ahead of the change it describes and finished with a
// "Complete" value; a state without it was cut short and describes nothing.
// Every key opened is closed on every path.
#pragma once

#include "ScopedKey.h"
#include "WideText.h"

#include <windows.h>

#include <cstddef>

namespace AdvancedEntrySilent {

// Which install a kept state belongs to: the installer's product code and a
// nonce drawn once for the install, both handed to the step, its rollback
// and its commit. A state is only ever found by the identity that made it.
struct InstallIdentity {
    WideText Product;
    WideText Nonce;
};

// Whether `identity` can name a state: each part 1 to 64 characters of
// ASCII letters, digits, '{', '}' and '-' (a product code, a hex nonce).
bool IsUsableIdentity(const InstallIdentity& identity);

// An open kept state, closed when it goes out of scope.
class KeptState {
public:
    KeptState() = default;
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

    // Creates the state `step` ("Configure", "Register") of `identity`, with
    // the levels of HKLM\SOFTWARE\Varnholt\Quenby\KeptState that are missing
    // (how many is part of the key's name, so that its removal knows them
    // even of a state cut short). ERROR_ALREADY_EXISTS, with nothing opened,
    // when that install kept a state of that step already; the registry's
    // error otherwise.
    // ERROR_NOT_ENOUGH_MEMORY, with nothing made, when there is no memory
    // for the key's name.
    LONG Create(const wchar_t* step, const InstallIdentity& identity);

    // Opens the state `step` of `identity`: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND
    // when there is none, or the registry's error.
    LONG Open(const wchar_t* step, const InstallIdentity& identity);

    LONG SetNumber(const wchar_t* name, DWORD number);
    LONG SetBytes(const wchar_t* name, TextView bytes);
    LONG SetText(const wchar_t* name, WideView text);

    // Writes "Complete" and flushes the key to disk.
    LONG Finish();

    // What a finished state holds: false (Found::No) when it is not
    // finished, or the value is missing or of another type or size,
    // Found::NoMemory when there is no memory for it (`out` then untouched).
    bool Complete() const;
    bool Number(const wchar_t* name, DWORD& out) const;
    Found Bytes(const wchar_t* name, std::size_t largest, AdvancedEntrySilent::Text& out) const;
    Found Text(const wchar_t* name, WideText& out) const;

    // Deletes the state, then the KeptState key while it holds nothing, and
    // the levels above it that its creation made while they hold nothing.
    // ERROR_SUCCESS, or why the state stays.
    LONG Delete();

private:
    ScopedKey key_;
    WideText name_;          // below KeptState
    std::size_t levelsMade_ = 0;  // of Varnholt, Quenby, KeptState
};

}  // namespace AdvancedEntrySilent
