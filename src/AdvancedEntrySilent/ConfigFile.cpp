#include "ConfigFile.h"

#include <cstdio>

namespace SilentConfiguration {
namespace {

void WriteLine(std::FILE* file, const char* key, const std::string& value)
{
    std::fputs(key, file);
    std::fputc('\t', file);
    std::fwrite(value.data(), 1, value.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

}  // namespace

bool WriteConfigFile(const std::string& filePath, const std::string& materialPath)
{
    // "t" asks for text mode whatever the runtime's default mode is.
    std::FILE* file = std::fopen(filePath.c_str(), "wt");
    if (!file)
        return false;
    WriteLine(file, "CLIENTMODE", "1");
    WriteLine(file, "MATERIALPATH", materialPath);
    std::fclose(file);
    return true;
}

}  // namespace SilentConfiguration
