// Stateless string tools. Portable C++: no Windows header.
//
// Strings are narrow byte strings; lengths, positions and limits count bytes
// (ShortenUtf8 is the one tool that counts UTF-8 characters). No tool converts
// code pages. Tools that fill a caller's list append at its end and never
// clear it first. Apart from First and Last, no tool throws errors of its own;
// an allocation failure (std::bad_alloc) reaches the caller.
#pragma once

#include <string>
#include <vector>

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

}  // namespace NStringTool
