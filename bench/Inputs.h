// Generated inputs of the string tool benchmarks. Every input is made once,
// from a fixed seed, on first use, and then kept for the rest of the run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Bench {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// About `bytes` bytes of fields of lower-case letters, each field of
// `fieldSize` bytes on average (from half to one and a half times), joined
// by `separator`. The text holds no '*' and no '"'.
const std::string& FieldText(std::size_t bytes, std::size_t fieldSize, char separator);

// As FieldText with blanks between fields, but every fifth field on average
// is a quoted pair of words with a blank inside: "abc defg".
const std::string& QuotedFieldText(std::size_t bytes, std::size_t fieldSize);

// One line of `pieces` fields in the manner of QuotedFieldText, with fields
// of about 8 bytes: what the quote-aware form cuts into `pieces` pieces.
const std::string& QuotedLine(std::size_t pieces);

// Strings of about `size` bytes with 0 to 8 blanks (space or tab) at either
// end, `count` of them.
const std::vector<std::string>& PaddedStrings(std::size_t count, std::size_t size);

// Strings of 13 to 17 bytes (about 15, the most a short string holds
// without a heap buffer) with 0 to 3 blanks (space or tab) at either end and
// a letter at either end of the rest, `count` of them.
const std::vector<std::string>& ShortPaddedStrings(std::size_t count);

// About `bytes` bytes of UTF-8 text: characters of one to four bytes, most of
// them of one byte. `Utf8Characters` gives the number of characters in it.
const std::string& Utf8Text(std::size_t bytes);
std::size_t Utf8Characters(const std::string& text);

// The path of a file of about `bytes` bytes of lines ended by CR LF, each line
// of `lineSize` bytes on average, line end included. The file lies in the
// temporary folder, is named after the process, and is removed when the
// program ends.
const std::string& CrLfFile(std::size_t bytes, std::size_t lineSize);

// Gives the free memory of the heap back to the system, so that every
// benchmark starts from the same state of the allocator, whatever ran before
// it. Called before each measurement loop, on every side alike.
void ReleaseFreeMemory();

}  // namespace Bench
