/*
 * Reads a file through C stdio in pieces of up to 4096 bytes.
 */
#include "FileBytes.h"

#include <cstdio>

namespace InstallerHost {

bool ReadFileBytes(const std::string& path, std::string& content)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, got);
    // fread returns 0 at the end and on an error alike; ferror tells them apart while the file is
    // open.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace InstallerHost
