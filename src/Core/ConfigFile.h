// The configuration file "index.dat": its name, its size limit, the bytes
// the writers write and how a reader takes them. Portable C++.
#pragma once

#include "Text.h"

#include <cstddef>
#include <optional>

namespace AdvancedEntrySilent {

// The largest index.dat there is: every writer refuses a path that would
// make a larger file, and the reader takes a larger one for no file of the
// plug-in's.
constexpr std::size_t kMaxIndexFileBytes = 64 * 1024;

// Its name in the data folder.
constexpr const wchar_t* kIndexFileName = L"index.dat";

// The keys of its lines.
constexpr char kClientModeKey[] = "CLIENTMODE";
constexpr char kMaterialPathKey[] = "MATERIALPATH";

// The whole file for `materialPath`, two lines ended by CR LF, the material
// path byte for byte:
//   CLIENTMODE <TAB> 1 <CR><LF>
//   MATERIALPATH <TAB> materialPath <CR><LF>
// False, with `bytes` as it was, when there is no memory for them.
[[nodiscard]] bool ConfigFileBytes(TextView materialPath, Text& bytes);

// The size of that file for a material path of `pathBytes` bytes.
constexpr std::size_t ConfigFileSize(std::size_t pathBytes)
{
    // KEY TAB "1" CR LF, KEY TAB path CR LF
    return sizeof kClientModeKey - 1 + 4 + sizeof kMaterialPathKey - 1 + 3 + pathBytes;
}

// What an application reads from it: the lines the plug-in writes, taken
// from the file's bytes.
enum class IndexFileError {
    None,
    TooLarge,   // more than kMaxIndexFileBytes bytes
    NoLineEnd,  // empty, or the last line does not end with CR LF (a torn or foreign file)
};

// The values of the known lines, byte for byte as the file holds them
// (ANSI code page text), as parts of the bytes read (which must outlive
// them). nullopt: the file has no such line.
struct IndexFileValues {
    std::optional<TextView> ClientMode;    // the value of the "CLIENTMODE" line
    std::optional<TextView> MaterialPath;  // the value of the "MATERIALPATH" line
};

// Reads `bytes` as lines, each ended by CR LF (a CR or LF alone belongs to
// its line). A line is a key, a TAB and the value (which may hold more
// TABs); the keys CLIENTMODE and MATERIALPATH are compared byte for byte,
// letter case significant. Lines with another key or without a TAB are
// ignored; of two lines with one key the later wins. On an error `values`
// is left empty.
//   "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\M\r\n" -> ClientMode "1", MaterialPath "D:\\M"
//   "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\M"     -> NoLineEnd
IndexFileError ParseIndexFile(TextView bytes, IndexFileValues& values);

// The value as a path: one pair of double quotes around the whole value
// removed, nothing else changed. A value of one quote, or quoted on one side
// only, stays as it is. In every ANSI code page Windows has, the byte 0x22
// is a double quote and never part of a two-byte character.
//   "\"D:\\My Material\"" -> "D:\\My Material"     "\"D:\\x" -> "\"D:\\x"
TextView WithoutSurroundingQuotes(TextView value);

}  // namespace AdvancedEntrySilent
