// The `path` option of the installer's command line. Portable C++.
#pragma once

#include <optional>
#include <string>

namespace SilentConfiguration {

// What the command line says of the material path, by the rules below:
// nullopt when no argument sets `path`, "" when the last one that does is
// empty, the value otherwise.
std::optional<std::string> MaterialPathOption(const std::string& commandLine);

// Returns the material path that the command line sets, or "" when none does.
// The command line is cut at blanks and TABs outside double quotes, as Windows
// cuts a command line into arguments; the first argument (the installer's own
// path) is skipped; every later argument that splits at "=" into exactly the
// two pieces "path" (letter case significant) and a value sets the material
// path, the last one winning (an empty value clears it). A value holding a
// control byte (0x01 to 0x1F) is no path: that argument is ignored, like any
// other malformed one. The value is kept byte for byte: quotes stay, nothing
// is trimmed, and a '*' anywhere in the command line comes out as a blank.
//   "\"C:\\setup.exe\" path=\"D:\\My Material\" x=1"  -> "\"D:\\My Material\""
//   "setup.exe\tpath=D:\\M"                            -> "D:\\M"
//   "setup.exe path=D:\\a=b"                           -> ""
std::string MaterialPath(const std::string& commandLine);

}  // namespace SilentConfiguration
