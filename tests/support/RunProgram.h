// Test helper: runs a Windows program and collects what it prints.
#pragma once

#include <windows.h>

#include <string>

namespace TestSupport {

struct ProgramRun {
    unsigned long exitCode = 0xdeadbeef;
    std::string output;  // stdout and stderr, in the order written
};

// Starts `commandLine` (program path first, quoted as needed) with its stdout
// and stderr on `output`, an inheritable handle (other inheritable handles go
// along), and the caller's stdin. The caller closes both handles it gives
// back. Fails the calling test (ADD_FAILURE) and gives null handles when the
// program cannot be started.
PROCESS_INFORMATION StartProgram(const std::string& commandLine, HANDLE output);

// Runs `commandLine` (program path first, quoted as needed) and waits for it.
// Fails the calling test (ADD_FAILURE) when the program cannot be started.
ProgramRun RunProgram(const std::string& commandLine);

// The folder of the running test program, with a trailing backslash: the
// plug-in and the installer stand-in are built into the same folder.
std::string ProgramFolder();

// Quotes one argument for the Windows command line as the C runtime parses it.
std::string QuoteArgument(const std::string& argument);

}  // namespace TestSupport
