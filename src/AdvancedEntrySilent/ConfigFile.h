// The configuration file "index.dat". Portable C++ (<cstdio> only).
#pragma once

#include <string>

namespace SilentConfiguration {

// Writes the whole file at `filePath` anew (created, or emptied when present),
// in text mode, flushing after each line:
//   CLIENTMODE <TAB> 1 <line end>
//   MATERIALPATH <TAB> materialPath <line end>
// On Windows the runtime's text mode stores each line end as CR LF. The
// material path is written byte for byte. Returns false when the file cannot
// be opened; then nothing is written and an existing file is left as it was.
// A failing write or close is not reported.
bool WriteConfigFile(const std::string& filePath, const std::string& materialPath);

}  // namespace SilentConfiguration
