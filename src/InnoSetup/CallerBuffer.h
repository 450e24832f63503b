// Text handed back to Pascal Script in a buffer the script owns: a String
// it gave a length with SetLength, passed as a pointer and a capacity in
// UTF-16 code units, the terminating NUL included.
#pragma once

#include <cstddef>

namespace InnoSetup {

// Copies `length` UTF-16 units of `text` and a NUL into `buffer`. Returns
// the units copied, without the NUL. When the text and its NUL do not fit
// in `capacity`, the buffer gets "" (a capacity of 1 or more) and 0 is
// returned; a null buffer or a capacity below 1 is left untouched.
int CopyToCaller(const wchar_t* text, std::size_t length, wchar_t* buffer, int capacity) noexcept;

// The same for ASCII text (an outcome word), widened unit by unit.
int CopyAsciiToCaller(const char* text, wchar_t* buffer, int capacity) noexcept;

}  // namespace InnoSetup
