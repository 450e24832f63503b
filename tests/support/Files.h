// Test helpers for files, read and written in binary mode.
#pragma once

#include <optional>
#include <string>

namespace TestSupport {

// The file's bytes, or nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& path);
// Creates or replaces the file with exactly `bytes`; false when that fails.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Windows Installer makes %WINDIR%\Installer the first time a package is
// opened in a machine. A test that opens one holds this guard: the folder
// goes again at its end when the guard found none and it is empty.
class InstallerFolderGuard {
public:
    InstallerFolderGuard();
    ~InstallerFolderGuard();
    InstallerFolderGuard(const InstallerFolderGuard&) = delete;
    InstallerFolderGuard& operator=(const InstallerFolderGuard&) = delete;

private:
    std::string folder_;
    bool existed_;
};

}  // namespace TestSupport
