#include "ConfigFile.h"

namespace AdvancedEntrySilent {

std::string ConfigFileBytes(const std::string& materialPath)
{
    std::string bytes = "CLIENTMODE\t1\r\nMATERIALPATH\t";
    bytes += materialPath;
    bytes += "\r\n";
    return bytes;  // ConfigFileSize(materialPath.size()) bytes
}

}  // namespace AdvancedEntrySilent
