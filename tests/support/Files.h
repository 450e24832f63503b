// Test helpers for files, read and written in binary mode.
#pragma once

#include <optional>
#include <string>

namespace TestSupport {

// The file's bytes, or nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& path);
// Creates or replaces the file with exactly `bytes`; false when that fails.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace TestSupport
