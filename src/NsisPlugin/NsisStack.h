// NSIS's stack as a plug-in function receives it. NSIS hands every plug-in
// function `void __cdecl f(HWND parent, int string_size, TCHAR* variables,
// stack_t** stacktop, extra_parameters* extra)`; its stack is a singly linked
// list of entries, top first, each one allocated with GlobalAlloc and holding
// a NUL-terminated text of at most string_size characters (TCHAR: char in an
// ANSI installer, UTF-16 in a Unicode one). This module builds once per
// character type.
#pragma once

#include "WideText.h"

#include <windows.h>

#include <cstddef>

namespace NsisPlugin {

#ifdef ADVANCEDENTRYSILENT_NSIS_UNICODE
using NsisChar = wchar_t;
#else
using NsisChar = char;
#endif
using NsisText = AdvancedEntrySilent::BasicText<NsisChar>;
using NsisView = AdvancedEntrySilent::BasicTextView<NsisChar>;

struct StackEntry {
    StackEntry* Next;
    NsisChar Text[1];  // string_size characters in fact
};

// The installer's flags and service functions. This plug-in uses none of
// them (it registers no callback, so NSIS unloads it after each call).
struct ExtraParameters;

// One entry taken off the stack, freed with GlobalFree when this ends.
class PoppedEntry {
public:
    PoppedEntry() = default;
    ~PoppedEntry();
    PoppedEntry(const PoppedEntry&) = delete;
    PoppedEntry& operator=(const PoppedEntry&) = delete;

    // Unlinks the top entry of `*top`; false, and nothing taken, when
    // `top` is null or the stack is empty. Never throws.
    bool Take(StackEntry** top) noexcept;
    bool Taken() const { return entry_ != nullptr; }
    // The entry's text, read up to its NUL but never past `stringSize`
    // characters, as a view into the entry (valid while this holds it). The
    // empty text when nothing was taken. Needs no memory.
    NsisView Text(int stringSize) const;

private:
    StackEntry* entry_ = nullptr;
};

// Pushes `text` (`length` characters) as the new top entry, allocated as
// NSIS allocates its own: GlobalAlloc, room for `stringSize` characters. A
// text of `stringSize` characters or more would overrun the variable NSIS
// pops it into; the empty text is pushed in its place and false returned.
// False, and nothing pushed, when `top` is null or the allocation fails.
bool PushText(StackEntry** top, int stringSize, const NsisChar* text, std::size_t length) noexcept;
// The same for a NUL-terminated ASCII text (an outcome word).
bool PushAscii(StackEntry** top, int stringSize, const char* text) noexcept;

// The entries a function pushes, allocated as PushText allocates one before
// the function does anything, so that pushing its results at the end needs
// no memory. Entries not pushed are freed when this ends.
class PushRoom {
public:
    static constexpr std::size_t kMost = 2;

    // `count` (at most kMost) entries for texts of `stringSize` characters;
    // Taken() is false, with none held, when one cannot be had.
    PushRoom(int stringSize, std::size_t count) noexcept;
    ~PushRoom();
    PushRoom(const PushRoom&) = delete;
    PushRoom& operator=(const PushRoom&) = delete;

    bool Taken() const { return count_ != 0; }

    // As PushText and PushAscii, into the next entry held; false, and
    // nothing pushed, when none is left.
    bool Push(StackEntry** top, const NsisChar* text, std::size_t length) noexcept;
    bool PushAscii(StackEntry** top, const char* text) noexcept;

private:
    StackEntry* entries_[kMost] = {};
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    int stringSize_ = 0;
};

}  // namespace NsisPlugin
