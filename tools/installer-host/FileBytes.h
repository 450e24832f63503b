// Reading a whole file, in binary mode.
#pragma once

#include <string>

namespace InstallerHost {

// Appends the bytes of the file at `path` to `content`. False when the file
// cannot be opened or a read fails.
bool ReadFileBytes(const std::string& path, std::string& content);

}  // namespace InstallerHost
