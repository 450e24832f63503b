/*
 * Starts a child program and gathers its output through a pipe. RunProgram creates the pipe, lets
 * StartProgram attach the write end to the child's stdout and stderr, reads until the pipe closes
 * and only then waits for the exit code. QuoteArgument and ProgramFolder help callers build the
 * command line.
 */
#include "RunProgram.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace TestSupport {

PROCESS_INFORMATION StartProgram(const std::string& commandLine, HANDLE output)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes a writable command line, so it gets a copy.
    std::string mutableLine = commandLine;
    if (!CreateProcessA(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "CreateProcessA(" << commandLine << "): " << GetLastError();
        return PROCESS_INFORMATION{};
    }
    return process;
}

ProgramRun RunProgram(const std::string& commandLine)
{
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe: " << GetLastError();
        return run;
    }
    // The child must inherit the write end only; the read end stays with this process.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    const PROCESS_INFORMATION process = StartProgram(commandLine, writeEnd);
    // While this process held a write end, the pipe would never report its end and the read loop
    // would hang.
    CloseHandle(writeEnd);
    if (!process.hProcess) {
        CloseHandle(readEnd);
        return run;
    }
    char buffer[4096];
    DWORD got = 0;
    // Reading comes before waiting, because a child that fills the pipe blocks until someone
    // empties it.
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        run.output.append(buffer, got);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.exitCode = code;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

std::string ProgramFolder()
{
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    // Keeps the backslash; without one, npos + 1 is 0 and the path becomes empty.
    path.erase(path.find_last_of('\\') + 1);
    return path;
}

std::string QuoteArgument(const std::string& argument)
{
    // Backslashes are literal except before a double quote, where each pair
    // stands for one; the closing quote doubles the run before it too.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3, which parse back as a backslash and
        // a literal quote.
        if (c == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

}  // namespace TestSupport
