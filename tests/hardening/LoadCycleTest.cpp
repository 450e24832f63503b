// Every DLL the zip ships loaded, called and freed again and again in one
// process, as installer engines that load a plug-in for each call (NSIS) or
// for each package do, and as applications that load the reader on demand:
// after the first cycles, no TLS index, no handle and no committed memory is
// kept per load. The cycles go round the DLL's functions and a load without
// a call. In a 64-bit prefix the x64 reader is cycled as well, by the x64
// program reader-load-cycles. The DLLs and their paths are the build's list
// of shipped DLLs; each has its own cycle here (one ctest entry each), and a
// DLL of the list without one fails.
#include "Files.h"
#include "LoadCycles.h"
#include "RealVarnholtKey.h"
#include "RegistrySandbox.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "ShippedDlls.h"

#include "HostFunctionTable.h"

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestSupport::ModuleCall;

constexpr const char* kAppName = "hardening-LoadCycles";

int Cycles()
{
    if (const char* override = std::getenv("LOAD_CYCLES"))  // shorter runs while measuring by hand
        return std::atoi(override);
    return 10000;
}
constexpr int kWarmUp = 100;

template <class Fn>
Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The product DLL's host.
std::string g_commandLine = "setup.exe path=D:\\Material";
const char* __stdcall GetHostVariable(const char* name)
{
    if (std::string(name) == "<InstallerCommandLine>")
        return g_commandLine.c_str();
    if (std::string(name) == "<AppNameForDLL>")
        return kAppName;
    return nullptr;
}
void __stdcall PassDataFolder(const char*) {}

std::vector<ModuleCall> ProductCalls()
{
    typedef int(__cdecl * AdvancedEntryFn)(HostFunctionTable*);
    typedef int(__cdecl * EntryPoint0Fn)(HWND);
    return {
        ModuleCall(),
        [](HMODULE m) -> std::string {
            HostFunctionTable table{};
            table.PassDataFolder = PassDataFolder;
            table.GetHostVariable = GetHostVariable;
            return Export<AdvancedEntryFn>(m, "AdvancedEntry")(&table) == 1 ? "" : "AdvancedEntry did not give 1";
        },
        [](HMODULE m) -> std::string {
            return Export<EntryPoint0Fn>(m, "EntryPoint0")(nullptr) == 1 ? "" : "EntryPoint0 did not give 1";
        },
    };
}

// NSIS's stack of GlobalAlloc'd entries: the next pointer, then the text.
struct StackEntry {
    StackEntry* Next;
};
constexpr int kStringSize = 1024;

void Push(StackEntry*& top, const std::string& text, size_t charSize)
{
    auto* const entry = static_cast<StackEntry*>(GlobalAlloc(GPTR, sizeof(StackEntry) + kStringSize * charSize));
    auto* const chars = reinterpret_cast<unsigned char*>(entry + 1);
    for (size_t i = 0; i < text.size(); ++i)
        chars[i * charSize] = static_cast<unsigned char>(text[i]);
    entry->Next = top;
    top = entry;
}

// Calls `function` on a stack holding `arguments` (the last one on top) and
// frees what it leaves; "" when it left `results` entries.
std::string CallNsis(HMODULE m, const char* function, const std::vector<std::string>& arguments, size_t results,
                     size_t charSize)
{
    typedef void(__cdecl * PluginFn)(HWND, int, void*, StackEntry**, void*);
    StackEntry* top = nullptr;
    for (const std::string& argument : arguments)
        Push(top, argument, charSize);
    Export<PluginFn>(m, function)(nullptr, kStringSize, nullptr, &top, nullptr);
    size_t left = 0;
    while (top) {
        StackEntry* const next = top->Next;
        GlobalFree(top);
        top = next;
        ++left;
    }
    return left == results ? "" : std::string(function) + " left " + std::to_string(left) + " entries";
}

std::vector<ModuleCall> NsisCalls(size_t charSize)
{
    return {
        ModuleCall(),
        [charSize](HMODULE m) { return CallNsis(m, "Configure", {"setup.exe path=D:\\Material", kAppName}, 2, charSize); },
        [charSize](HMODULE m) { return CallNsis(m, "RegisterDataFolder", {}, 1, charSize); },
        [charSize](HMODULE m) { return CallNsis(m, "RemoveConfiguration", {kAppName}, 1, charSize); },
        [charSize](HMODULE m) { return CallNsis(m, "RegisterApplication", {kAppName}, 1, charSize); },
        [charSize](HMODULE m) { return CallNsis(m, "UnregisterApplication", {kAppName}, 1, charSize); },
        [charSize](HMODULE m) { return CallNsis(m, "RegisterApplication", {kAppName}, 1, charSize); },
        [charSize](HMODULE m) { return CallNsis(m, "UnregisterLastApplication", {kAppName}, 1, charSize); },
        [charSize](HMODULE m) { return CallNsis(m, "UnregisterDataFolder", {}, 1, charSize); },
    };
}

// The Inno Setup companion's exports, called as Pascal Script calls them.
std::vector<ModuleCall> InnoCalls()
{
    typedef int(__stdcall * ConfigureFn)(const wchar_t*, const wchar_t*, wchar_t*, int, wchar_t*, int);
    typedef int(__stdcall * RegisterFn)(HWND, wchar_t*, int);
    typedef int(__stdcall * RemoveFn)(const wchar_t*, wchar_t*, int);
    typedef int(__stdcall * UnregisterFn)(wchar_t*, int);
    typedef int(__stdcall * RegisterApplicationFn)(HWND, const wchar_t*, wchar_t*, int);
    typedef int(__stdcall * UnregisterApplicationFn)(const wchar_t*, wchar_t*, int);
    const auto application = [](const char* name) -> ModuleCall {
        return [name](HMODULE m) -> std::string {
            wchar_t word[64];
            const bool told = std::string(name) == "RegisterApplication"
                                  ? Export<RegisterApplicationFn>(m, name)(nullptr, L"hardening-LoadCycles", word, 64) > 0
                                  : Export<UnregisterApplicationFn>(m, name)(L"hardening-LoadCycles", word, 64) > 0;
            return told ? "" : std::string(name) + " copied no word";
        };
    };
    return {
        ModuleCall(),
        [](HMODULE m) -> std::string {
            wchar_t word[64];
            wchar_t folder[MAX_PATH];
            return Export<ConfigureFn>(m, "Configure")(L"hardening-LoadCycles", L"setup.exe path=D:\\Material", word, 64,
                                                       folder, MAX_PATH) > 0
                       ? ""
                       : "Configure copied no word";
        },
        [](HMODULE m) -> std::string {
            wchar_t word[64];
            return Export<RegisterFn>(m, "RegisterDataFolder")(nullptr, word, 64) > 0 ? "" : "RegisterDataFolder copied no word";
        },
        [](HMODULE m) -> std::string {
            wchar_t word[64];
            return Export<RemoveFn>(m, "RemoveConfiguration")(L"hardening-LoadCycles", word, 64) > 0
                       ? ""
                       : "RemoveConfiguration copied no word";
        },
        [](HMODULE m) -> std::string {
            wchar_t word[64];
            return Export<UnregisterFn>(m, "UnregisterDataFolder")(word, 64) > 0 ? "" : "UnregisterDataFolder copied no word";
        },
        application("RegisterApplication"),
        application("UnregisterApplication"),
        application("RegisterApplication"),
        application("UnregisterLastApplication"),
    };
}

// The Windows Installer actions in a session of a small package (wixl makes
// it for the adapter table), each with the CustomActionData it is given in
// an install: every one must end as a custom action does, ERROR_SUCCESS.
// (A session is needed: Wine's MsiProcessMessage keeps about 170 bytes for
// every message sent to an invalid handle, which would be measured here as
// the actions' own.)
std::vector<ModuleCall> MsiCalls(const std::string& dll, MSIHANDLE session)
{
    typedef UINT(__stdcall * ActionFn)(MSIHANDLE);
    MsiSetPropertyW(session, L"AdvancedEntrySilentAppName", L"hardening-LoadCycles");
    MsiSetPropertyW(session, L"MATERIALPATH", L"D:\\Material");
    // Prepare runs once, before the cycles: Wine's msi.dll keeps every
    // distinct property value it was given (8 new values a cycle set by this
    // test itself, no action called, grew the heap by 1.1 MB over 10,000
    // cycles), and Prepare draws a new nonce, so new values, at each call.
    // Each action is then given what Prepare left for it.
    {
        const HMODULE once = LoadLibraryA(dll.c_str());
        if (once != nullptr) {
            Export<ActionFn>(once, "Prepare")(session);
            FreeLibrary(once);
        }
    }
    const std::vector<const char*> actions = {
        "Configure", "ConfigureCommit",  "Configure",           "ConfigureRollback", "Register",
        "RegisterCommit", "Register", "RegisterRollback", "RemoveConfiguration", "RemoveRegistration",
    };
    std::vector<ModuleCall> calls = {ModuleCall()};
    for (const char* action : actions) {
        calls.push_back([session, action](HMODULE m) -> std::string {
            const std::wstring property = L"AdvancedEntrySilent" + std::wstring(action, action + std::strlen(action));
            wchar_t data[1024] = L"";
            DWORD size = 1024;
            if (MsiGetPropertyW(session, property.c_str(), data, &size) != ERROR_SUCCESS ||
                MsiSetPropertyW(session, L"CustomActionData", data) != ERROR_SUCCESS)
                return "CustomActionData could not be set";
            return Export<ActionFn>(m, action)(session) == ERROR_SUCCESS
                       ? ""
                       : std::string(action) + " did not give ERROR_SUCCESS";
        });
    }
    return calls;
}

class LoadCycles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = TestSupport::CommonDocumentsFolder().value_or("?") + "\\" + kAppName;
        Clean();
    }
    void TearDown() override { Clean(); }
    void Clean() const
    {
        DeleteFileA((folder_ + "\\index.dat").c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    static void ExpectFlat(const std::string& dll, const std::vector<ModuleCall>& calls)
    {
        ASSERT_FALSE(dll.empty());
        const TestSupport::LoadCycleRun run = TestSupport::RunLoadCycles(dll, calls, Cycles(), kWarmUp);
        ASSERT_EQ(run.failure, "") << dll;
        std::cout << dll << "\n  after " << kWarmUp << " cycles: " << TestSupport::Show(run.afterWarmUp) << "\n  after "
                  << Cycles() << " cycles: " << TestSupport::Show(run.atEnd) << "\n";
        EXPECT_EQ(TestSupport::Growth(run), "") << dll;
    }

    // EntryPoint0 and RegisterDataFolder write the machine's real key; it
    // goes with the test.
    TestSupport::RealVarnholtKey varnholt_;
    std::string folder_;
};

TEST_F(LoadCycles, ProductKeepsNothing)
{
    ExpectFlat(TestSupport::ShippedDllPath("Product"), ProductCalls());
}

TEST_F(LoadCycles, NsisPluginAnsiKeepsNothing)
{
    ExpectFlat(TestSupport::ShippedDllPath("NsisPluginAnsi"), NsisCalls(1));
}

TEST_F(LoadCycles, NsisPluginUnicodeKeepsNothing)
{
    ExpectFlat(TestSupport::ShippedDllPath("NsisPluginUnicode"), NsisCalls(2));
}

TEST_F(LoadCycles, InnoCompanionKeepsNothing)
{
    ExpectFlat(TestSupport::ShippedDllPath("InnoCompanion"), InnoCalls());
}

TEST_F(LoadCycles, MsiKeepsNothing)
{
    // The session (and with it msi.dll) stays open for the whole run, as
    // msiexec's does: what the cycles measure is the actions' DLL alone.
    const TestSupport::InstallerFolderGuard installerFolder;
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    const std::string package = TestSupport::ProgramFolder() + "AdapterTable.msi";
    if (GetFileAttributesA(package.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << package << " is missing: wixl, which makes it, was not found at build time";
    MSIHANDLE session = 0;
    ASSERT_EQ(MsiOpenPackageA(package.c_str(), &session), static_cast<UINT>(ERROR_SUCCESS)) << package;
    const std::string dll = TestSupport::ShippedDllPath("Msi");
    ExpectFlat(dll, MsiCalls(dll, session));
    MsiCloseHandle(session);
}

TEST_F(LoadCycles, ReaderKeepsNothing)
{
    ExpectFlat(TestSupport::ShippedDllPath("Reader"),
               TestSupport::ReaderCalls(L"hardening-LoadCycles"));
}

TEST_F(LoadCycles, ReaderX64KeepsNothing)
{
    if (!TestSupport::RunsUnderWow64())
        GTEST_SKIP() << "a 32-bit prefix runs no 64-bit programs";
    // The x64 program beside the x64 reader cycles it.
    const std::string dll = TestSupport::ShippedDllPath("ReaderX64");
    ASSERT_FALSE(dll.empty());
    const std::string program = dll.substr(0, dll.find_last_of('\\') + 1) + "reader-load-cycles.exe";
    const TestSupport::ProgramRun run =
        TestSupport::RunProgram(TestSupport::QuoteArgument(program) + " " + std::to_string(Cycles()));
    std::cout << run.output;
    EXPECT_EQ(run.exitCode, 0u) << run.output;
}

// Each DLL of the list has its cycle above: a DLL added to the list without
// one would otherwise pass as an entry that runs no test.
TEST(ShippedDllCycles, EveryListedDllHasACycle)
{
    TestSupport::ExpectATestForEveryShippedDll("LoadCycles", "KeepsNothing");
}

}  // namespace
