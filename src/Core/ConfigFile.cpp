#include "ConfigFile.h"

#include <utility>

namespace AdvancedEntrySilent {

bool ConfigFileBytes(TextView materialPath, Text& bytes)
{
    Text file;
    if (!file.Reserve(ConfigFileSize(materialPath.size())) || !file.Append(kClientModeKey) ||
        !file.Append("\t1\r\n") || !file.Append(kMaterialPathKey) || !file.Append('\t') ||
        !file.Append(materialPath) || !file.Append("\r\n"))
        return false;
    bytes = std::move(file);
    return true;
}

}  // namespace AdvancedEntrySilent
