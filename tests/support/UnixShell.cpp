/*
 * Crosses from a Win32 process to the Unix side of Wine. The path functions call exports that Wine
 * adds to kernel32 and give nullopt where those are absent, which also makes RunShell return
 * early. RunShell writes the script into a folder of its own, starts /bin/sh on it, polls for a
 * status file and then reads status and output back through Windows paths.
 */
#include "UnixShell.h"

#include "Files.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace TestSupport {
namespace {

std::wstring Widen(const std::string& text, UINT codePage)
{
    // The explicit length leaves the NUL out of the count. Empty text and a failed conversion both
    // give 0 and so an empty string.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (length > 0)
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string Narrow(const wchar_t* text, UINT codePage)
{
    // With -1 the count includes the NUL: 1 means empty text and 0 a failure, and both return an
    // empty string. The NUL is popped off below.
    const int length = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text, -1, &narrow[0], length, nullptr, nullptr);
    narrow.pop_back();
    return narrow;
}

template <typename Fn>
Fn WineExport(const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

// A folder of its own for one script: the script, its output and its status.
std::string NewRunFolder()
{
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    static LONG counter = 0;
    // The process id keeps test programs running side by side apart, the counter the runs within
    // one. GetTempPathA's result already ends in a backslash.
    const std::string folder = std::string(temp, length) + "aes-shell-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(InterlockedIncrement(&counter));
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void RemoveRunFolder(const std::string& folder)
{
    // These are the files a run can leave; the folder goes only if nothing else is in it.
    for (const char* name : {"\\script.sh", "\\output.txt", "\\status.part", "\\status.txt"})
        DeleteFileA((folder + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

std::optional<std::string> UnixPath(const std::string& windowsPath)
{
    // Wine exports it from kernel32: the path in UTF-8, on the process heap.
    using Fn = char*(__cdecl*)(const wchar_t*);
    static const Fn toUnix = WineExport<Fn>("wine_get_unix_file_name");
    if (!toUnix)
        return std::nullopt;
    char* path = toUnix(Widen(windowsPath, CP_ACP).c_str());
    if (!path)
        return std::nullopt;
    // The text is copied before Wine's buffer is freed.
    std::string result = path;
    HeapFree(GetProcessHeap(), 0, path);
    return result;
}

std::optional<std::string> WindowsPath(const std::string& unixPath)
{
    using Fn = wchar_t*(__cdecl*)(const char*);
    static const Fn toWindows = WineExport<Fn>("wine_get_dos_file_name");
    if (!toWindows)
        return std::nullopt;
    wchar_t* path = toWindows(unixPath.c_str());
    if (!path)
        return std::nullopt;
    std::string result = Narrow(path, CP_ACP);
    HeapFree(GetProcessHeap(), 0, path);
    return result;
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

ShellRun RunShell(const std::string& script, unsigned long timeoutMs)
{
    ShellRun run;
    const std::string folder = NewRunFolder();
    const std::optional<std::string> unixFolder = UnixPath(folder);
    if (!unixFolder) {
        RemoveRunFolder(folder);
        return run;
    }
    // The status file appears whole (renamed into place) once the script has ended.
    const std::string wrapper = "(\n" + script + "\n) >" + ShellQuote(*unixFolder + "/output.txt") +
                                " 2>&1 </dev/null\necho $? >" + ShellQuote(*unixFolder + "/status.part") + "\nmv " +
                                ShellQuote(*unixFolder + "/status.part") + " " +
                                ShellQuote(*unixFolder + "/status.txt") + "\n";
    if (!WriteFileBytes(folder + "\\script.sh", wrapper)) {
        RemoveRunFolder(folder);
        return run;
    }
    std::string commandLine = "/bin/sh \"" + *unixFolder + "/script.sh\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        RemoveRunFolder(folder);
        return run;
    }
    // Wine hands back no handles for a Unix program; close any that it did.
    if (process.hThread)
        CloseHandle(process.hThread);
    if (process.hProcess)
        CloseHandle(process.hProcess);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    const std::string status = folder + "\\status.txt";
    // Polling stops at the file or the deadline, whichever comes first. The rename means that a
    // status file which exists is complete.
    while (GetFileAttributesA(status.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < deadline)
        Sleep(2);
    // Without a status file exitCode stays -1, which the cleanup below takes as still running.
    if (const std::optional<std::string> code = ReadFileBytes(status))
        run.exitCode = std::atoi(code->c_str());
    // After a timeout this is whatever the script has printed so far.
    run.output = ReadFileBytes(folder + "\\output.txt").value_or("");
    // A script that did not end in time still runs: leave its folder to it.
    if (run.exitCode >= 0)
        RemoveRunFolder(folder);
    return run;
}

bool UnixUserIsRoot()
{
    // A shell that could not run gives -1 and so counts as not root.
    return RunShell("test \"$(id -u)\" = 0").exitCode == 0;
}

}  // namespace TestSupport
