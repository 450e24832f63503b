// Every shipped DLL with its heap allocations failing from the Nth on
// (AllocationFaults: the allocators it imports, patched in its import
// table), for each export and N = 0, 1, 2, ... until a call sees no
// refusal: that call must give the export's usual outcome; every call that
// had an allocation refused must tell out-of-memory in the export's own way
// (the outcome line, the word pushed or copied, the reader's status), keep
// the process alive, leave no handle open and change nothing the test can
// see: the common documents folder's files and HKLM\SOFTWARE\Varnholt are as
// they were before the call. The readers also run eight threads at once
// against one shared count, in the program reader-out-of-memory beside
// each reader (the x64 build for the x64 reader, in a 64-bit prefix), so
// that a reader that ends its process is seen. One test per DLL of the shipped list
// (one ctest entry each); a DLL of the list without its test fails.
//
// What a call cannot tell when everything from the Nth allocation on fails:
// an NSIS function pushes its words in GlobalAlloc'd entries, as NSIS's
// stack requires, so when a GlobalAlloc was refused it may push none of
// them (all or none: a part of them would be read as the wrong results);
// the Windows Installer's immediate Prepare tells no outcome at all, so it
// must then set none of the properties it fills.
#include "AllocationFaults.h"
#include "DebugOutput.h"
#include "Files.h"
#include "NsisFakeStack.h"
#include "ProcessResources.h"
#include "ReaderOutOfMemory.h"
#include "RealVarnholtKey.h"
#include "RegistrySandbox.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "ShippedDlls.h"
#include "WideNames.h"

#include "HostFunctionTable.h"

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kAppName = "hardening-OutOfMemory";
constexpr const wchar_t* kAppNameW = L"hardening-OutOfMemory";
constexpr const char* kCommandLine = "setup.exe path=D:\\Material";
constexpr const char* kOutOfMemory = "out-of-memory";
// Nothing told: no outcome line, no word pushed or copied.
constexpr const char* kNoneTold = "<none told>";
// The most allocations one call may try before the test gives up on it.
constexpr long kMaxAllocations = 400;

template <class Fn>
Fn Export(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::string DocumentsFolder()
{
    return TestSupport::CommonDocumentsFolder().value_or("?");
}

std::string DataFolder()
{
    return DocumentsFolder() + "\\" + kAppName;
}

// The word of an outcome line "<product> <version>: <export>: <word>[: ...]".
std::string WordOf(const std::vector<std::string>& lines, const std::string& exportName)
{
    const std::string marker = ": " + exportName + ": ";
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::size_t at = line->find(marker);
        if (at == std::string::npos)
            continue;
        const std::size_t start = at + marker.size();
        return line->substr(start, line->find(": ", start) - start);
    }
    return kNoneTold;
}

// What the test can see a call change: every file below the common
// documents folder (name, size, bytes) and HKLM\SOFTWARE\Varnholt with
// everything below it (the process's registry view, where the DLLs write).
void AddFiles(const std::string& folder, std::string& out)
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out += path + "\\\n";
            AddFiles(path, out);
        } else {
            out += path + " " + TestSupport::ReadFileBytes(path).value_or("<unreadable>") + "\n";
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

void AddKey(const std::string& path, std::string& out)
{
    if (!TestSupport::KeyExists(HKEY_LOCAL_MACHINE, path))
        return;
    out += "HKLM\\" + path + "\n";
    for (const std::string& value : TestSupport::RawValueNames(HKEY_LOCAL_MACHINE, path)) {
        const std::optional<TestSupport::RawValue> raw = TestSupport::ReadRawValue(HKEY_LOCAL_MACHINE, path, value);
        out += "  " + value + " = " + (raw ? std::to_string(raw->type) + ":" + raw->bytes : "<unreadable>") + "\n";
    }
    for (const std::string& key : TestSupport::RawSubKeys(HKEY_LOCAL_MACHINE, path))
        AddKey(path + "\\" + key, out);
}

std::string State()
{
    std::string state;
    AddFiles(DocumentsFolder(), state);
    AddKey("SOFTWARE\\Varnholt", state);
    return state;
}

// One export of a DLL: what makes the state it runs in (called without
// refusals; it may call the DLL's other exports), the call, which gives the
// outcome it told, and the outcome it tells when no allocation is refused.
struct ExportCase {
    const char* name;
    std::function<void(HMODULE)> given;
    std::function<std::string(HMODULE)> call;
    const char* usual;
    // What a call with a refused allocation may tell besides out-of-memory,
    // when the refusals of this kind explain it (see the file's head).
    const char* withoutHeap = nullptr;
    std::function<bool()> withoutHeapExplained = nullptr;
};

// The failures of one export, each kind with the N it was seen at and what
// the first of them showed.
class Findings {
public:
    void Add(const std::string& kind, long n, const std::string& shown = std::string())
    {
        Kind& k = seen_[kind];
        if (k.ns.empty())
            k.shown = shown;
        k.ns.push_back(n);
    }
    void Report(const std::string& dll, const char* exportName) const
    {
        for (const auto& kind : seen_) {
            std::string ns;
            for (std::size_t i = 0; i < kind.second.ns.size() && i < 12; ++i)
                ns += (i ? ", " : "") + std::to_string(kind.second.ns[i]);
            if (kind.second.ns.size() > 12)
                ns += ", ... (" + std::to_string(kind.second.ns.size()) + " runs)";
            ADD_FAILURE() << dll << " " << exportName << ": " << kind.first << "; allocations failing from " << ns
                          << kind.second.shown;
        }
    }

private:
    struct Kind {
        std::vector<long> ns;
        std::string shown;
    };
    std::map<std::string, Kind> seen_;
};

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(DocumentsFolder(), "?") << "the common documents folder is not available";
        Clean();
    }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt");
        const std::string folder = DataFolder();
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }


    // Each export of the DLL at `dll` for N = 0, 1, 2, ...
    static void ExpectOutOfMemoryTold(const std::string& dll, const std::vector<ExportCase>& cases)
    {
        ASSERT_FALSE(dll.empty());
        const HMODULE module = LoadLibraryA(dll.c_str());
        ASSERT_NE(module, nullptr) << dll << " did not load";
        {
            const TestSupport::AllocationFaults faults(module);
            ASSERT_FALSE(faults.Hooked().empty()) << dll << " imports none of the allocators the hook reaches";
            for (const ExportCase& c : cases)
                ExpectOutOfMemoryTold(dll, module, c);
        }
        FreeLibrary(module);
    }

    // One call of `c` in its given state with allocations failing from `n`
    // on: what it told, the state before, the refusals, the handles it added.
    static std::string RunFailingFrom(HMODULE module, const ExportCase& c, long n, std::string& before, long& refused,
                                      long& handlesMore)
    {
        Clean();
        c.given(module);
        before = State();
        const long handles = TestSupport::HandleCount();
        TestSupport::FailAllocationsFrom(n);
        const std::string told = c.call(module);
        TestSupport::StopFailingAllocations();
        refused = TestSupport::RefusedAllocations();
        handlesMore = TestSupport::HandleCount() - handles;
        return told;
    }

    static void ExpectOutOfMemoryTold(const std::string& dll, HMODULE module, const ExportCase& c)
    {
        SCOPED_TRACE(c.name);
        // Once with nothing refused, which also loads what Windows loads on
        // first use, so that the handles counted later are the call's.
        Clean();
        c.given(module);
        ASSERT_EQ(c.call(module), c.usual) << dll << " " << c.name << " with no allocation refused";
        Findings findings;
        long n = 0;
        for (; n <= kMaxAllocations; ++n) {
            std::string before;
            long refused = 0;
            long handlesMore = 0;
            const std::string told = RunFailingFrom(module, c, n, before, refused, handlesMore);
            const std::string after = State();
            const bool explained = c.withoutHeap && told == c.withoutHeap && c.withoutHeapExplained();
            // A handle Windows opens on a path's first use stays once; one
            // kept by the call shows again when the run is repeated.
            if (handlesMore != 0) {
                std::string again;
                long refusedAgain = 0;
                RunFailingFrom(module, c, n, again, refusedAgain, handlesMore);
                if (handlesMore != 0)
                    findings.Add(std::to_string(handlesMore) + " handles more after the call, each time it is run", n);
            }
            if (refused == 0) {
                if (told != c.usual)
                    findings.Add(std::string("no allocation refused, yet \"") + told + "\" told, not \"" + c.usual + "\"", n);
                break;
            }
            if (told != kOutOfMemory && !explained)
                findings.Add("an allocation refused, yet \"" + told + "\" told", n);
            if (after != before)
                findings.Add("an allocation refused, yet the files or HKLM\\SOFTWARE\\Varnholt changed (\"" + told +
                                 "\" told)",
                             n, "; the first:\n--- before\n" + before + "--- after\n" + after);
        }
        if (n > kMaxAllocations)
            findings.Add("still allocating after " + std::to_string(kMaxAllocations) + " allocations: the call never completes",
                         n);
        findings.Report(dll, c.name);
        std::cout << dll << " " << c.name << ": " << n << " runs with an allocation refused\n";
    }

    // EntryPoint0 and the registrations write the machine's real key; it
    // goes with the test.
    TestSupport::RealVarnholtKey varnholt_;
};

void Nothing(HMODULE) {}

// The product DLL: its two exports tell their outcome in the outcome line only.
void __stdcall PassDataFolder(const char*) {}
const char* __stdcall GetHostVariable(const char* name)
{
    if (std::string(name) == "<InstallerCommandLine>")
        return kCommandLine;
    if (std::string(name) == "<AppNameForDLL>")
        return kAppName;
    return nullptr;
}

std::vector<ExportCase> ProductCases()
{
    typedef int(__cdecl * AdvancedEntryFn)(HostFunctionTable*);
    typedef int(__cdecl * EntryPoint0Fn)(HWND);
    return {
        // The installer makes the folder it is handed; here it is made before.
        {"AdvancedEntry", [](HMODULE) { CreateDirectoryA(DataFolder().c_str(), nullptr); },
         [](HMODULE m) {
             HostFunctionTable table{};
             table.PassDataFolder = PassDataFolder;
             table.GetHostVariable = GetHostVariable;
             InstallerHost::DebugOutputCatcher told;
             Export<AdvancedEntryFn>(m, "AdvancedEntry")(&table);
             return WordOf(told.Lines(), "AdvancedEntry");
         },
         "written"},
        {"EntryPoint0", Nothing,
         [](HMODULE m) {
             InstallerHost::DebugOutputCatcher told;
             Export<EntryPoint0Fn>(m, "EntryPoint0")(nullptr);
             return WordOf(told.Lines(), "EntryPoint0");
         },
         "stored"},
    };
}

// The NSIS plug-in: the word on top of the stack, "<none told>" when the
// function pushed none of its results.
std::string CallNsis(HMODULE m, const char* function, const std::vector<std::string>& arguments, std::size_t results,
                     std::size_t charSize)
{
    TestSupport::NsisFakeStack stack(charSize, 1024);
    for (const std::string& argument : arguments)
        stack.Push(argument);
    stack.Call(Export<TestSupport::NsisFunction>(m, function));
    const std::vector<std::string> texts = stack.Texts();
    if (texts.empty())
        return kNoneTold;
    if (texts.size() != results)
        return "<" + std::to_string(texts.size()) + " of " + std::to_string(results) + " results pushed>";
    return texts.front();
}

std::vector<ExportCase> NsisCases(std::size_t charSize)
{
    const auto call = [charSize](const char* function, std::vector<std::string> arguments, std::size_t results) {
        return [=](HMODULE m) { return CallNsis(m, function, arguments, results, charSize); };
    };
    const auto given = [call](const char* function, std::vector<std::string> arguments, std::size_t results) {
        return [=](HMODULE m) { call(function, arguments, results)(m); };
    };
    const auto pushRefused = [] { return TestSupport::RefusedGlobalAllocs() > 0; };
    const std::vector<std::string> app = {kAppName};
    std::vector<ExportCase> cases = {
        {"Configure", Nothing, call("Configure", {kCommandLine, kAppName}, 2), "written"},
        {"RegisterDataFolder", Nothing, call("RegisterDataFolder", {}, 1), "stored"},
        {"RemoveConfiguration", given("Configure", {kCommandLine, kAppName}, 2), call("RemoveConfiguration", app, 1),
         "removed"},
        {"UnregisterDataFolder", given("RegisterDataFolder", {}, 1), call("UnregisterDataFolder", {}, 1), "unregistered"},
        {"RegisterApplication", Nothing, call("RegisterApplication", app, 1), "stored"},
        {"UnregisterApplication", given("RegisterApplication", app, 1), call("UnregisterApplication", app, 1),
         "unregistered"},
        {"UnregisterLastApplication", given("RegisterApplication", app, 1), call("UnregisterLastApplication", app, 1),
         "unregistered"},
    };
    for (ExportCase& c : cases) {
        c.withoutHeap = kNoneTold;
        c.withoutHeapExplained = pushRefused;
    }
    return cases;
}

// The Inno Setup companion: the word copied into the caller's buffer.
std::string InnoWord(int copied, const wchar_t* word)
{
    return copied > 0 ? TestSupport::Utf8(word) : kNoneTold;
}

std::vector<ExportCase> InnoCases()
{
    typedef int(__stdcall * ConfigureFn)(const wchar_t*, const wchar_t*, wchar_t*, int, wchar_t*, int);
    typedef int(__stdcall * RegisterFn)(HWND, wchar_t*, int);
    typedef int(__stdcall * RemoveFn)(const wchar_t*, wchar_t*, int);
    typedef int(__stdcall * UnregisterFn)(wchar_t*, int);
    typedef int(__stdcall * RegisterApplicationFn)(HWND, const wchar_t*, wchar_t*, int);
    const auto named = [](const char* name) {
        return [name](HMODULE m) {
            wchar_t word[64] = L"";
            return InnoWord(Export<RemoveFn>(m, name)(kAppNameW, word, 64), word);
        };
    };
    const auto registerApplication = [](HMODULE m) {
        wchar_t word[64] = L"";
        return InnoWord(Export<RegisterApplicationFn>(m, "RegisterApplication")(nullptr, kAppNameW, word, 64), word);
    };
    const auto registerDataFolder = [](HMODULE m) {
        wchar_t word[64] = L"";
        return InnoWord(Export<RegisterFn>(m, "RegisterDataFolder")(nullptr, word, 64), word);
    };
    const auto configure = [](HMODULE m) {
        wchar_t word[64] = L"";
        wchar_t folder[MAX_PATH] = L"";
        return InnoWord(Export<ConfigureFn>(m, "Configure")(kAppNameW, L"setup.exe path=D:\\Material", word, 64, folder,
                                                            MAX_PATH),
                        word);
    };
    return {
        {"Configure", Nothing, configure, "written"},
        {"RegisterDataFolder", Nothing, registerDataFolder, "stored"},
        {"RemoveConfiguration", [configure](HMODULE m) { configure(m); }, named("RemoveConfiguration"), "removed"},
        {"UnregisterDataFolder", [registerDataFolder](HMODULE m) { registerDataFolder(m); },
         [](HMODULE m) {
             wchar_t word[64] = L"";
             return InnoWord(Export<UnregisterFn>(m, "UnregisterDataFolder")(word, 64), word);
         },
         "unregistered"},
        {"RegisterApplication", Nothing, registerApplication, "stored"},
        {"UnregisterApplication", [registerApplication](HMODULE m) { registerApplication(m); },
         named("UnregisterApplication"), "unregistered"},
        {"UnregisterLastApplication", [registerApplication](HMODULE m) { registerApplication(m); },
         named("UnregisterLastApplication"), "unregistered"},
    };
}

// The Windows Installer actions in a session of the adapter table's
// package, each given the CustomActionData that Prepare made for it, as in
// an install: the word of the outcome line it told.
class MsiActions {
public:
    explicit MsiActions(MSIHANDLE session) : session_(session) {}

    std::vector<ExportCase> Cases() const
    {
        const auto run = [this](const char* action) {
            return [this, action](HMODULE m) { return Run(m, action); };
        };
        const auto after = [this](std::vector<const char*> actions) {
            return [this, actions](HMODULE m) {
                Prepare(m);
                for (const char* action : actions)
                    Run(m, action);
            };
        };
        return {
            // Prepare tells nothing: "prepared" when it filled Configure's
            // CustomActionData, "<none told>" when it filled nothing.
            {"Prepare", [this](HMODULE) { ClearData(); },
             [this](HMODULE m) {
                 Call(m, "Prepare");
                 return DataOf("Configure").empty() ? std::string(kNoneTold) : std::string("prepared");
             },
             "prepared", kNoneTold, [this] { return DataUnset(); }},
            {"Configure", after({}), run("Configure"), "written"},
            {"ConfigureCommit", after({"Configure"}), run("ConfigureCommit"), "discarded"},
            {"ConfigureRollback", after({"Configure"}), run("ConfigureRollback"), "removed"},
            {"Register", after({}), run("Register"), "stored"},
            {"RegisterCommit", after({"Register"}), run("RegisterCommit"), "discarded"},
            {"RegisterRollback", after({"Register"}), run("RegisterRollback"), "removed"},
            {"RemoveConfiguration", after({"Configure", "ConfigureCommit"}), run("RemoveConfiguration"), "removed"},
            {"RemoveRegistration", after({"Register", "RegisterCommit"}), run("RemoveRegistration"), "unregistered"},
        };
    }

private:
    static constexpr const char* kActions[] = {"Configure", "ConfigureRollback", "ConfigureCommit", "Register",
                                               "RegisterRollback", "RegisterCommit", "RemoveConfiguration",
                                               "RemoveRegistration"};

    UINT Call(HMODULE m, const char* action) const
    {
        typedef UINT(__stdcall * ActionFn)(MSIHANDLE);
        return Export<ActionFn>(m, action)(session_);
    }
    void Prepare(HMODULE m) const
    {
        MsiSetPropertyW(session_, L"AdvancedEntrySilentAppName", kAppNameW);
        MsiSetPropertyW(session_, L"MATERIALPATH", L"D:\\Material");
        Call(m, "Prepare");
    }
    std::string Run(HMODULE m, const char* action) const
    {
        MsiSetPropertyW(session_, L"CustomActionData", DataOf(action).c_str());
        InstallerHost::DebugOutputCatcher told;
        const UINT status = Call(m, action);
        if (status != ERROR_SUCCESS)
            return "<returned " + std::to_string(status) + ">";
        return WordOf(told.Lines(), action);
    }
    std::wstring DataOf(const char* action) const
    {
        const std::wstring name = L"AdvancedEntrySilent" + TestSupport::Widen(action);
        std::vector<wchar_t> value(4096, L'\0');
        DWORD size = static_cast<DWORD>(value.size());
        if (MsiGetPropertyW(session_, name.c_str(), value.data(), &size) != ERROR_SUCCESS)
            return std::wstring();
        return std::wstring(value.data(), size);
    }
    void ClearData() const
    {
        MsiSetPropertyW(session_, L"AdvancedEntrySilentAppName", kAppNameW);
        MsiSetPropertyW(session_, L"MATERIALPATH", L"D:\\Material");
        for (const char* action : kActions)
            MsiSetPropertyW(session_, (L"AdvancedEntrySilent" + TestSupport::Widen(action)).c_str(), L"");
    }
    bool DataUnset() const
    {
        for (const char* action : kActions)
            if (!DataOf(action).empty())
                return false;
        return true;
    }

    MSIHANDLE session_;
};

// What the readers read: DataFolder and the application's index.dat.
void PrepareReaderState()
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::string documents = DocumentsFolder();
    RegSetValueExA(key, "DataFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(documents.c_str()),
                   static_cast<DWORD>(documents.size() + 1));
    RegCloseKey(key);
    CreateDirectoryA(DataFolder().c_str(), nullptr);
    ASSERT_TRUE(TestSupport::WriteFileBytes(DataFolder() + "\\index.dat",
                                            "CLIENTMODE\t1\r\nMATERIALPATH\t\"D:\\Material\"\r\n"));
}

TEST_F(OutOfMemory, ProductTellsIt)
{
    ExpectOutOfMemoryTold(TestSupport::ShippedDllPath("Product"), ProductCases());
}

TEST_F(OutOfMemory, NsisPluginAnsiTellsIt)
{
    ExpectOutOfMemoryTold(TestSupport::ShippedDllPath("NsisPluginAnsi"), NsisCases(1));
}

TEST_F(OutOfMemory, NsisPluginUnicodeTellsIt)
{
    ExpectOutOfMemoryTold(TestSupport::ShippedDllPath("NsisPluginUnicode"), NsisCases(2));
}

TEST_F(OutOfMemory, InnoCompanionTellsIt)
{
    ExpectOutOfMemoryTold(TestSupport::ShippedDllPath("InnoCompanion"), InnoCases());
}

TEST_F(OutOfMemory, MsiTellsIt)
{
    // The session (and msi.dll) is the test's; only the actions' DLL is hooked.
    const TestSupport::InstallerFolderGuard installerFolder;
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    const std::string package = TestSupport::ProgramFolder() + "AdapterTable.msi";
    if (GetFileAttributesA(package.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << package << " is missing: wixl, which makes it, was not found at build time";
    MSIHANDLE session = 0;
    ASSERT_EQ(MsiOpenPackageA(package.c_str(), &session), static_cast<UINT>(ERROR_SUCCESS)) << package;
    ExpectOutOfMemoryTold(TestSupport::ShippedDllPath("Msi"), MsiActions(session).Cases());
    MsiCloseHandle(session);
}

// The reader-out-of-memory program beside the reader `name` of the list,
// for the prepared state: it must end with 0 within `kReaderMinutes`, and the
// state must be as it was. A crash or an abort of the reader ends the
// program, not the test, and shows as its exit code.
constexpr DWORD kReaderMinutes = 1;

void ExpectReaderTellsIt(const std::string& dll)
{
    ASSERT_FALSE(dll.empty());
    PrepareReaderState();
    const std::string before = State();
    const std::string program = dll.substr(0, dll.find_last_of('\\') + 1) + "reader-out-of-memory.exe";
    char temporary[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temporary), 0u);
    const std::string outputPath = std::string(temporary) + "reader-out-of-memory-" +
                                   std::to_string(GetCurrentProcessId()) + ".txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE) << outputPath;
    const PROCESS_INFORMATION started =
        TestSupport::StartProgram(TestSupport::QuoteArgument(program) + " " + kAppName, output);
    CloseHandle(output);
    DWORD exitCode = 0xdeadbeef;
    bool hung = false;
    if (started.hProcess) {
        hung = WaitForSingleObject(started.hProcess, kReaderMinutes * 60 * 1000) == WAIT_TIMEOUT;
        if (hung) {
            TerminateProcess(started.hProcess, 1);
            WaitForSingleObject(started.hProcess, INFINITE);
        }
        GetExitCodeProcess(started.hProcess, &exitCode);
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
    }
    const std::string printed = TestSupport::ReadFileBytes(outputPath).value_or("");
    DeleteFileA(outputPath.c_str());
    std::cout << printed;
    EXPECT_FALSE(hung) << program << " has not ended after " << kReaderMinutes << " minutes; it printed:\n" << printed;
    // 1: failures found (or ended here after the time), 3: abort(), 5: a crash.
    EXPECT_EQ(exitCode, 0u) << program << "; it printed:\n" << printed;
    EXPECT_EQ(State(), before) << "the reader changed what it reads";
}

TEST_F(OutOfMemory, ReaderTellsIt)
{
    ExpectReaderTellsIt(TestSupport::ShippedDllPath("Reader"));
}

TEST_F(OutOfMemory, ReaderX64TellsIt)
{
    if (!TestSupport::RunsUnderWow64())
        GTEST_SKIP() << "a 32-bit prefix runs no 64-bit programs";
    ExpectReaderTellsIt(TestSupport::ShippedDllPath("ReaderX64"));
}

// Each DLL of the list has its test above.
TEST(ShippedDllsOutOfMemory, EveryListedDllHasATest)
{
    TestSupport::ExpectATestForEveryShippedDll("OutOfMemory", "TellsIt");
}

}  // namespace
