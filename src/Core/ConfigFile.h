// The bytes of the configuration file "index.dat". Portable C++.
#pragma once

#include <cstddef>
#include <string>

namespace AdvancedEntrySilent {

// The largest index.dat there is: every writer refuses a path that would
// make a larger file, and the reader takes a larger one for no file of the
// plug-in's.
constexpr std::size_t kMaxIndexFileBytes = 64 * 1024;

// Its name in the data folder.
constexpr const wchar_t* kIndexFileName = L"index.dat";

// The whole file for `materialPath`, two lines ended by CR LF, the material
// path byte for byte:
//   CLIENTMODE <TAB> 1 <CR><LF>
//   MATERIALPATH <TAB> materialPath <CR><LF>
std::string ConfigFileBytes(const std::string& materialPath);

// The size of that file for a material path of `pathBytes` bytes.
constexpr std::size_t ConfigFileSize(std::size_t pathBytes)
{
    return sizeof("CLIENTMODE\t1\r\nMATERIALPATH\t\r\n") - 1 + pathBytes;
}

}  // namespace AdvancedEntrySilent
