// Test helper: runs a Windows program and collects what it prints.
#pragma once

#include <string>

namespace TestSupport {

struct ProgramRun {
    unsigned long exitCode = 0xdeadbeef;
    std::string output;  // stdout and stderr, in the order written
};

// Runs `commandLine` (program path first, quoted as needed) and waits for it.
// Fails the calling test (ADD_FAILURE) when the program cannot be started.
ProgramRun RunProgram(const std::string& commandLine);

// The folder of the running test program, with a trailing backslash: the
// plug-in and the installer stand-in are built into the same folder.
std::string ProgramFolder();

// Quotes one argument for the Windows command line as the C runtime parses it.
std::string QuoteArgument(const std::string& argument);

}  // namespace TestSupport
