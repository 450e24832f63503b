// What an application reads from index.dat: the lines the plug-in writes,
// taken from the file's bytes. Portable C++.
#pragma once

#include "ConfigFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace AdvancedEntrySilent {

enum class IndexFileError {
    None,
    TooLarge,   // more than kMaxIndexFileBytes bytes
    NoLineEnd,  // empty, or the last line does not end with CR LF (a torn or foreign file)
};

// The values of the known lines, byte for byte as the file holds them
// (ANSI code page text). nullopt: the file has no such line.
struct IndexFileValues {
    std::optional<std::string> ClientMode;    // the value of the "CLIENTMODE" line
    std::optional<std::string> MaterialPath;  // the value of the "MATERIALPATH" line
};

// Reads `bytes` as lines, each ended by CR LF (a CR or LF alone belongs to
// its line). A line is a key, a TAB and the value (which may hold more
// TABs); the keys CLIENTMODE and MATERIALPATH are compared byte for byte,
// letter case significant. Lines with another key or without a TAB are
// ignored; of two lines with one key the later wins. On an error `values`
// is left empty.
//   "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\M\r\n" -> ClientMode "1", MaterialPath "D:\\M"
//   "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\M"     -> NoLineEnd
IndexFileError ParseIndexFile(std::string_view bytes, IndexFileValues& values);

// The value as a path: one pair of double quotes around the whole value
// removed, nothing else changed. A value of one quote, or quoted on one side
// only, stays as it is. In every ANSI code page Windows has, the byte 0x22
// is a double quote and never part of a two-byte character.
//   "\"D:\\My Material\"" -> "D:\\My Material"     "\"D:\\x" -> "\"D:\\x"
std::string_view WithoutSurroundingQuotes(std::string_view value);

// A short English text for the error: "" for None.
const char* IndexFileErrorText(IndexFileError error);

}  // namespace AdvancedEntrySilent
