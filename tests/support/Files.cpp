/*
 * Reads and writes whole files through C streams in binary mode, so line ends stay as they are,
 * and removes an Installer folder that appeared during a test.
 */
#include "Files.h"

#include <windows.h>

#include <cstdio>

namespace TestSupport {

std::optional<std::string> ReadFileBytes(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs first, so the file is closed even after a short write. It also flushes buffered
    // bytes, so its failure counts as a failed write.
    return std::fclose(file) == 0 && written;
}

InstallerFolderGuard::InstallerFolderGuard()
{
    char windows[MAX_PATH] = "";
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    // When the buffer is too small, the returned length is the size needed, not the characters
    // written, so it must not be used as a count.
    folder_ = std::string(windows, length < MAX_PATH ? length : 0) + "\\Installer";
    existed_ = GetFileAttributesA(folder_.c_str()) != INVALID_FILE_ATTRIBUTES;
}

InstallerFolderGuard::~InstallerFolderGuard()
{
    if (!existed_)
        RemoveDirectoryA(folder_.c_str());
}

}  // namespace TestSupport
