// Test helpers that reach the Unix side of Wine: the Unix path of a Windows
// path and back, and shell scripts run by /bin/sh, for what no Win32 call can
// do under Wine (mounting a file system, making a symlink, a file-size limit).
#pragma once

#include <optional>
#include <string>

namespace TestSupport {

// The Unix path that Wine maps `windowsPath` to (wine_get_unix_file_name), or
// nullopt when the process does not run under Wine or the path has none.
std::optional<std::string> UnixPath(const std::string& windowsPath);
// The Windows path of `unixPath` (wine_get_dos_file_name), or nullopt.
std::optional<std::string> WindowsPath(const std::string& unixPath);

// `text` between single quotes for /bin/sh, with every quote in it escaped.
std::string ShellQuote(const std::string& text);

struct ShellRun {
    int exitCode = -1;   // the script's exit status; -1 when it did not start or did not end in time
    std::string output;  // its stdout and stderr, in the order written
};

// Runs `script` with /bin/sh and waits up to `timeoutMs` for it to end. Wine
// starts a Unix program without a process handle to wait on, so the script
// reports its end through a file that is polled. The environment is this
// process's (WINEPREFIX included), so `wine` in the script joins the running
// wineserver.
ShellRun RunShell(const std::string& script, unsigned long timeoutMs = 30000);

// True when the Unix user that runs Wine is root (id -u is 0).
bool UnixUserIsRoot();

}  // namespace TestSupport
