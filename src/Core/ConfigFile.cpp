#include "ConfigFile.h"

namespace AdvancedEntrySilent {

std::string ConfigFileBytes(const std::string& materialPath)
{
    std::string bytes = kClientModeKey;
    bytes += "\t1\r\n";
    bytes += kMaterialPathKey;
    bytes += '\t';
    bytes += materialPath;
    bytes += "\r\n";
    return bytes;  // ConfigFileSize(materialPath.size()) bytes
}

}  // namespace AdvancedEntrySilent
