// The bytes of the configuration file "index.dat". Portable C++.
#pragma once

#include <string>

namespace AdvancedEntrySilent {

// The whole file for `materialPath`, two lines ended by CR LF, the material
// path byte for byte:
//   CLIENTMODE <TAB> 1 <CR><LF>
//   MATERIALPATH <TAB> materialPath <CR><LF>
std::string ConfigFileBytes(const std::string& materialPath);

}  // namespace AdvancedEntrySilent
