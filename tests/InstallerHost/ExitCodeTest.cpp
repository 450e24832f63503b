// The stand-in's exit codes: 0 once the export was called, 2 for a usage
// error (an ordinal that is not exactly '#' and a number from 1 to 65535
// among them), 3 when the DLL does not load, 4 when it has no such export.
// Every call here that reaches the plug-in runs AdvancedEntry with no
// variables, so it writes nothing.
#include "Files.h"
#include "RunProgram.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A file in the temporary folder that is not a DLL, removed again.
class NotADll {
public:
    NotADll()
    {
        char folder[MAX_PATH];
        const DWORD length = GetTempPathA(MAX_PATH, folder);
        path_ = std::string(folder, length) + "installer-host-exit-code-" + std::to_string(GetCurrentProcessId()) + ".dll";
        EXPECT_TRUE(TestSupport::WriteFileBytes(path_, "this is text, not a module\r\n")) << path_;
    }
    ~NotADll() { EXPECT_TRUE(DeleteFileA(path_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) << path_; }
    NotADll(const NotADll&) = delete;
    NotADll& operator=(const NotADll&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(InstallerHostExitCode, TellsUsageLoadAndExportFailuresApart)
{
    const NotADll notADll;
    struct Case {
        std::vector<std::string> arguments;
        unsigned long exitCode;
        const char* message;  // a part of what it prints
    };
    const Case cases[] = {
        {{"AdvancedEntry"}, 0, "result: 1"},
        {{"#1"}, 0, "calling: #1"},
        {{"#01"}, 0, "result: 1"},
        {{}, 2, "no export named"},
        {{"--no-such-option", "AdvancedEntry"}, 2, "usage:"},
        {{"--var", "no-equals-sign", "AdvancedEntry"}, 2, "usage:"},
        {{"--empty-slot", "7", "AdvancedEntry"}, 2, "usage:"},
        {{"AdvancedEntry", "EntryPoint0"}, 2, "unexpected argument"},
        // Ordinals: '#' and digits only, 1 to 65535.
        {{"#1x"}, 2, "ordinal"},
        {{"#0"}, 2, "ordinal"},
        {{"#65536"}, 2, "ordinal"},
        {{"#4294967297"}, 2, "ordinal"},
        {{"#"}, 2, "ordinal"},
        {{"#-1"}, 2, "ordinal"},
        {{"#+1"}, 2, "ordinal"},
        {{"# 1"}, 2, "ordinal"},
        {{"#0x1"}, 2, "ordinal"},
        {{"--dll", "C:\\no-such-folder\\NoSuch.dll", "AdvancedEntry"}, 3, "cannot load"},
        {{"--dll", notADll.Path(), "AdvancedEntry"}, 3, "cannot load"},
        {{"NoSuchExport"}, 4, "has no export"},
        {{"advancedentry"}, 4, "has no export"},
        {{"#3"}, 4, "has no export"},
        {{"#65535"}, 4, "has no export"},
    };
    for (const Case& c : cases) {
        std::string commandLine = TestSupport::QuoteArgument(TestSupport::ProgramFolder() + "installer-host.exe");
        for (const std::string& argument : c.arguments)
            commandLine += " " + TestSupport::QuoteArgument(argument);
        SCOPED_TRACE(commandLine);
        const TestSupport::ProgramRun run = TestSupport::RunProgram(commandLine);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
