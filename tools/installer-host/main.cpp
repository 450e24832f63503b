// installer-host: plays the installer for the plug-in. It loads the DLL,
// fills the callback table from its own command line, calls one export by
// name or ordinal and prints what the plug-in asked for, what it handed back,
// the outcome line it told (OutputDebugStringA), its result and what it
// wrote. Exit code 0 once the export was called;
// 2 usage, 3 the DLL did not load, 4 no such export.
//
// With --create-folder it makes the folder it is handed by its path, every
// missing level, with SHCreateDirectoryExA: that is what an installer does
// with the folder, and so the installer's part, not the plug-in's. The
// core makes a data folder only in Configure, for the engine adapters (the
// NSIS plug-in, the Inno Setup companion, the Windows Installer actions), and
// there each level inside the held level above it, never by path.
#include "DebugOutput.h"
#include "FileBytes.h"
#include "HostFunctionTable.h"
#include "Options.h"
#include "VisibleText.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using InstallerHost::Visible;
using InstallerHost::VisibleOrNull;

InstallerHost::Options g_options;
std::vector<std::string> g_handedFolders;

void Print(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char* __stdcall GetHostVariable(const char* name)
{
    const char* answer = nullptr;
    if (name) {
        const auto found = g_options.variables.find(name);
        if (found != g_options.variables.end() && found->second)
            answer = found->second->c_str();
    }
    Print("asked " + VisibleOrNull(name) + ": " + VisibleOrNull(answer));
    return answer;
}

void __stdcall PassDataFolder(const char* folder)
{
    Print("handed data folder: " + VisibleOrNull(folder));
    if (!folder)
        return;
    g_handedFolders.emplace_back(folder);
    if (!g_options.createFolder)
        return;
    // Every missing level, by path, as installers make an install folder.
    const int error = SHCreateDirectoryExA(nullptr, folder, nullptr);
    if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS)
        Print("could not create the folder: error " + std::to_string(error));
}

std::string DefaultDllPath()
{
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self, length);
    const std::size_t slash = path.find_last_of("\\/");
    path.erase(slash == std::string::npos ? 0 : slash + 1);
    return path + "AdvancedEntrySilent.dll";
}

// Resolves "#N" (parsed with the options) as an ordinal, anything else as a name.
FARPROC FindExport(HMODULE module, const std::string& name, int& ordinal)
{
    ordinal = g_options.ordinal;
    if (ordinal)
        return GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    return GetProcAddress(module, name.c_str());
}

// Which entry an export is: the one the ordinal or name stands for.
bool IsAdvancedEntry(const std::string& name, int ordinal)
{
    return ordinal == 1 || name == "AdvancedEntry";
}

void ReportIndexFile(const std::string& folder)
{
    const std::string path = folder + "\\index.dat";
    std::string content;
    if (!InstallerHost::ReadFileBytes(path, content)) {
        Print("index.dat in " + Visible(folder) + ": none");
        return;
    }
    Print("index.dat in " + Visible(folder) + ": " + std::to_string(content.size()) + " bytes " + Visible(content));
}

const char* TypeName(DWORD type)
{
    switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    default: return "other";
    }
}

void ReportDataFolderValue()
{
    const char* const keyPath = "SOFTWARE\\Varnholt\\Quenby";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        Print(std::string("HKLM\\") + keyPath + ": no such key");
        return;
    }
    DWORD type = 0;
    DWORD size = 0;
    LONG result = RegQueryValueExA(key, "DataFolder", nullptr, &type, nullptr, &size);
    std::string data(size, '\0');
    if (result == ERROR_SUCCESS && size > 0)
        result = RegQueryValueExA(key, "DataFolder", nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        Print(std::string("HKLM\\") + keyPath + " DataFolder: none (error " + std::to_string(result) + ")");
        return;
    }
    data.resize(size);
    Print(std::string("HKLM\\") + keyPath + " DataFolder: " + TypeName(type) + ", " + std::to_string(size) +
          " bytes " + Visible(data));
}

// What the plug-in told during the call: "outcome: [<line>]" for each line,
// or why there is none.
void ReportOutcome(const InstallerHost::DebugOutputCatcher& told)
{
    if (!told.Installed()) {
        Print("outcome: not caught (no exception handler: error " + std::to_string(GetLastError()) + ")");
        return;
    }
    if (told.Lines().empty())
        Print("outcome: none told");
    for (const std::string& line : told.Lines())
        Print("outcome: " + Visible(line));
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    if (!InstallerHost::ParseOptions(argc, argv, g_options, error)) {
        std::fprintf(stderr, "installer-host: %s\n%s", error.c_str(), InstallerHost::kUsage);
        return 2;
    }
    if (g_options.help) {
        std::fputs(InstallerHost::kUsage, stdout);
        return 0;
    }
    if (g_options.version) {
        std::fputs("installer-host " ADVANCEDENTRYSILENT_VERSION "\n", stdout);
        return 0;
    }
    // A plug-in that fails must not make Windows show a dialog: this program
    // never opens a window.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

    const std::string dllPath = g_options.dllPath.empty() ? DefaultDllPath() : g_options.dllPath;
    HMODULE module = LoadLibraryA(dllPath.c_str());
    if (!module) {
        std::fprintf(stderr, "installer-host: cannot load %s (error %lu)\n", dllPath.c_str(), GetLastError());
        return 3;
    }
    Print("plug-in: " + Visible(dllPath));

    int ordinal = 0;
    FARPROC entry = FindExport(module, g_options.exportName, ordinal);
    if (!entry) {
        std::fprintf(stderr, "installer-host: %s has no export %s\n", dllPath.c_str(), g_options.exportName.c_str());
        FreeLibrary(module);
        return 4;
    }
    Print("calling: " + g_options.exportName);

    int result = 0;
    if (IsAdvancedEntry(g_options.exportName, ordinal)) {
        HostFunctionTable table{};
        table.PassDataFolder = PassDataFolder;
        table.GetHostVariable = GetHostVariable;
        for (const int slot : g_options.emptySlots) {
            if (slot == 5)
                table.PassDataFolder = nullptr;
            else
                table.GetHostVariable = nullptr;
        }
        auto advancedEntry = reinterpret_cast<int(__cdecl*)(HostFunctionTable*)>(reinterpret_cast<void*>(entry));
        {
            const InstallerHost::DebugOutputCatcher told;
            result = advancedEntry(g_options.nullTable ? nullptr : &table);
            ReportOutcome(told);
        }
        Print("result: " + std::to_string(result));
        for (const std::string& folder : g_handedFolders)
            ReportIndexFile(folder);
    } else {
        auto entryPoint = reinterpret_cast<int(__cdecl*)(HWND)>(reinterpret_cast<void*>(entry));
        {
            const InstallerHost::DebugOutputCatcher told;
            result = entryPoint(nullptr);
            ReportOutcome(told);
        }
        Print("result: " + std::to_string(result));
        ReportDataFolderValue();
    }
    FreeLibrary(module);
    return 0;
}
