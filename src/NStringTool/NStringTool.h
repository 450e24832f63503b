// Stateless string tools. Portable C++: no Windows header.
//
// Strings are narrow byte strings; lengths, positions and limits count bytes
// (ShortenUtf8 is the one tool that counts UTF-8 characters). No tool converts
// code pages. Tools that fill a caller's list append at its end and never
// clear it first. Apart from First and Last, no tool throws errors of its
// own; an allocation failure (std::bad_alloc) reaches the caller.
// Each tool is a thin front over its rule in TextRanges.h, which works on a
// caller's bytes without allocating or throwing.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "TextRanges.h"

namespace NStringTool {

// ---- Field splitting ------------------------------------------------------

// Cuts `text` once, at the first `separator`: `first` gets the bytes before
// it, `second` all bytes after it (later separators included). Returns false
// and leaves both outputs untouched when the separator is absent.
// `first` is assigned before `second`, so one string passed for both ends up
// holding the part after the separator.
//   Split("key=value=x", a, b, '=')  -> true, a = "key", b = "value=x"
//   Split("=x", ...)                 -> true, "" and "x"
//   Split("abc", ...)                -> false
bool Split(std::string text, std::string& first, std::string& second, char separator);

// Cuts `text` at every `separator` and appends the pieces to `*list`:
// k separators give k + 1 pieces, empty ones included; the empty text gives
// one empty piece. Returns the list's size after the call (earlier entries
// included).
//   "a,,b" -> "a", "", "b"        ",a," -> "", "a", ""
int Split(std::string text, std::vector<std::string>* list, char separator);

// As above, but a separator between an opening and a closing `quote` does not
// cut (an unmatched quote protects every later separator). Quote characters
// stay in the pieces. A '*' in the text comes out as the separator: the form
// marks protected separators with '*' and turns every '*' of the pieces it
// appends back into the separator. Entries the list held before are untouched.
//   "a 'b e' d" with ' ' and '\''  -> "a", "'b e'", "d"
//   "a*b e"                        -> "a b", "e"
int Split(std::string text, std::vector<std::string>* list, char separator, char quote);

// As above, with nesting brackets: a separator inside `opening` ... `closing`
// (depth > 0) does not cut. The depth is not clamped: a stray closing bracket
// takes it below zero. Bracket characters are removed from the pieces; the
// opening test comes before the closing test, and both before the separator
// test. '*' comes out as the separator, as in the quote-aware form.
//   "f(a (b e)) x" with ' ', '(' and ')'  -> "fa b e", "x"
//   "a) b (e d"                            -> "a", "b", "e", "d"
int Split(std::string text, std::vector<std::string>* list, char separator, char opening, char closing);

// ---- Trimming --------------------------------------------------------------
// A set is a NUL-terminated byte string (never null); its members are the
// bytes before the NUL, so a NUL in the text is never a member. Only the ends
// of a text are touched; characters in the middle stay.

// Strips the bytes of `set` from both ends. A text of set bytes only, or the
// empty text, gives ""; the empty set gives the text unchanged.
//   Trim("  ab  ", " ")   -> "ab"        Trim("xxaxbxx", "x") -> "axb"
//   Trim("   ", " ")      -> ""
inline std::string Trim(std::string text, const char* set);

// Keeps the span from the first to the last byte that is in `set` (the wanted
// bytes); unwanted bytes inside the span stay. No wanted byte, or the empty
// set, gives "".
//   TrimValid("--12a34--", "0123456789") -> "12a34"
//   TrimValid("abc", "0123456789")       -> ""
std::string TrimValid(std::string text, const char* set);

// The list forms replace every entry by its trimmed form, in place: no entry
// is added, removed or moved (one that trims to nothing stays as ""). Return
// the number of entries.
//   {"  a ", "   ", "b"} with " " -> {"a", "", "b"}, returns 3
int Trim(std::vector<std::string>& list, const char* set);
int TrimValid(std::vector<std::string>& list, const char* set);

// True for the blanks, space (0x20) and tab (0x09), only; CR, LF, VT, FF and
// NUL are not blanks.
//   IsSpace('\t') -> true   IsSpace('\r') -> false
bool IsSpace(char c);

// Strips blanks from both ends. Unlike Trim, a text of blanks only comes back
// unchanged, not emptied.
//   RemoveBlanks(" \tab ") -> "ab"      RemoveBlanks("   ") -> "   "
std::string RemoveBlanks(const std::string& text);

// ---- Shortening ------------------------------------------------------------

// Keeps the first `limit` bytes and appends `suffix` when the text has at
// least `limit` bytes (a text of exactly `limit` bytes gets the suffix too);
// otherwise returns a copy of the text. A negative limit always gives the
// copy, however long the text. The cut may fall inside a multi-byte
// character.
//   Shorten("abcdef", "~", 3) -> "abc~"   Shorten("abc", "~", 3) -> "abc~"
//   Shorten("ab", "~", 3)     -> "ab"     Shorten("", "~", 0)    -> "~"
std::string Shorten(const std::string& text, std::string suffix, int limit);

// As Shorten, counting UTF-8 characters by their lead bytes (00-7F: 1 byte,
// C0-DF: 2, E0-EF: 3, F0-F7: 4; any other byte counts as a character of one
// byte) and cutting only between characters. Continuation bytes are not
// checked. A last character cut short by the end of the text counts as one
// character. The empty text, or a limit below 1, gives a copy of the text.
//   ShortenUtf8("a\xE2\x82\xAC" "b", "~", 2) -> "a\xE2\x82\xAC~"
//   ShortenUtf8("\xC3\xA4", "~", 2)          -> "\xC3\xA4" (one character only)
//   ShortenUtf8("abc\xE2", "~", 4)           -> "abc\xE2~"
std::string ShortenUtf8(const std::string& text, std::string suffix, int limit);

// ---- Substrings and comparison ---------------------------------------------

// The bytes before the last '.'; a copy of the text when it has none. Path
// separators play no part.
//   "a.b.c" -> "a.b"   ".x" -> ""   "noext" -> "noext"   "dir.d\\file" -> "dir"
std::string RemoveExtension(const std::string& text);

// The bytes before the last `mark` (any byte, NUL included); a copy of the
// text when the mark does not occur.
//   Cut("a/b/c", '/') -> "a/b"   Cut("/a", '/') -> ""   Cut("abc", '/') -> "abc"
std::string Cut(const std::string& text, char mark);

// The text without its first `count` bytes. Throws std::out_of_range when the
// count exceeds the length or is negative (however long the text).
//   First("abcdef", 2) -> "cdef"   First("abcdef", 6) -> ""   First("abc", 4) throws
std::string First(const std::string& text, int count);

// The last `count` bytes of the text. Throws std::out_of_range when the count
// exceeds the length or is negative (however long the text).
//   Last("abcdef", 2) -> "ef"   Last("abcdef", 0) -> ""   Last("abc", -1) throws
std::string Last(const std::string& text, int count);

// True when `left` sorts before `right` or equals it. Each string ends at its
// first NUL (or at its end); bytes are compared as signed 8-bit numbers, with
// no case folding, and a string sorts after every longer string that begins
// with it. `flag` has no effect.
//   ("abc", "abd") -> true   ("abc", "ab") -> true   ("ab", "abc") -> false
//   ("B", "a") -> true       ("\xE4", "a") -> true   ("", "") -> true
bool CompareStrings(const std::string& left, const std::string& right, bool flag);

// Returns a copy of the text, byte for byte.
//   FilterUmlaut("A\xE4") -> "A\xE4"
std::string FilterUmlaut(const std::string& text);

// Does nothing: the buffer is neither read nor written, whatever the flag.
void RemoveUmlaut(char* buffer, bool flag);

// ---- Line reading ----------------------------------------------------------

// Reads one line into `*line` (emptied first). A LF ends the line and is not
// stored; every CR is dropped wherever it stands; every other byte, NUL
// included, is kept. Returns 1 in every case.
// The stream is left exactly as reading one character at a time with get()
// would leave it: after a LF it stays good (eof is not set, even when nothing
// follows); on meeting the end of the file it has eof and fail set. A stream
// that cannot deliver a character for another reason (never opened, already
// failed, a read error) ends the call at once with fail set. A caller tells the
// end of the file by the stream's eof(), not by the line.
//   "ab\r\ncd" -> "ab" (good), then "cd" (eof, fail)
//   "ab\n"     -> "ab" (good), then "" (eof, fail)
int ReadLine(std::ifstream& stream, std::string* line);

// ---- Inline part of Trim ---------------------------------------------------
// The usual call, a short text and a set of one or two bytes (the blanks),
// is handled here, so that it compiles into the caller: no call is paid, and
// the set is often known at compile time. A longer text, a larger or empty
// set, or a kept part too long for a string's inline buffer goes to TrimAny,
// which gives the same result.

namespace Detail {
std::string TrimAny(std::string& text, const char* set);
}  // namespace Detail

inline std::string Trim(std::string text, const char* set)
{
    const char first = set[0];
    if (first == '\0' || (set[1] != '\0' && set[2] != '\0'))
        return Detail::TrimAny(text, set);
    std::size_t begin;
    std::size_t end;
    if (!Ranges::ShortTrimSpan(text.data(), text.size(), text.capacity() + 1, first, set[1] == '\0' ? first : set[1],
                               &begin, &end) ||
        end - begin > 15)
        return Detail::TrimAny(text, set);  // cut where it stands: no allocation
    return std::string(text.data() + begin, end - begin);  // 15 bytes fit the inline buffer
}

}  // namespace NStringTool
