// One table of command lines and application names through every adapter of
// the core: the callback-table export (AdvancedEntry with a host table, in
// this process), the NSIS plug-in's Configure in its ANSI and its Unicode
// build (on a stack built as NSIS builds it), the Inno Setup companion's
// Configure (UTF-16 in, the caller's buffers out), the Windows Installer
// actions' Configure (in a session of a package of its own, for the rows
// whose path a property can give), and the reader (its folder for the name,
// and index.dat read back from there). Every adapter must give a
// row's one outcome word and the same index.dat bytes; one that derives
// anything itself shows as the row that fails for it. Another engine's
// adapter joins as one more InstallerAdapter in Adapters().
#include "AdvancedEntrySilentReader.h"
#include "DebugOutput.h"
#include "Files.h"
#include "HostFunctionTable.h"
#include "NsisFakeStack.h"
#include "RunProgram.h"
#include "WideNames.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using TestSupport::FromCodePage;
using TestSupport::InCodePage;
using TestSupport::Widen;

// What an installer hands an adapter, in UTF-16 and, where the ANSI code
// page spells it exactly, in that code page.
struct Input {
    std::wstring CommandLine;
    std::wstring AppName;
    std::optional<std::string> AnsiCommandLine;
    std::optional<std::string> AnsiAppName;
    std::optional<std::wstring> Property;  // MATERIALPATH for the same path, when a property can say it
};

// How a call ended: the outcome word and the data folder handed ("" when
// none was).
struct Answer {
    std::string Word;
    std::wstring Folder;
};

class InstallerAdapter {
public:
    virtual ~InstallerAdapter() = default;
    virtual std::string Name() const = 0;
    // False when the adapter cannot be handed this input (an ANSI adapter,
    // text the ANSI code page cannot spell).
    virtual bool Takes(const Input& input) const = 0;
    virtual Answer Configure(const Input& input) = 0;
    // False for an adapter whose engine is handed no folder (the MSI
    // actions): its file is then looked for where the reader looks.
    virtual bool HandsFolder() const { return true; }
};

HMODULE Load(const std::string& relative)
{
    const std::string path = TestSupport::ProgramFolder() + relative;
    const HMODULE module = LoadLibraryA(path.c_str());
    EXPECT_NE(module, nullptr) << path << " did not load";
    return module;
}

// The word of an outcome line "<product> <version>: <export>: <word>[: ...]".
std::string WordOf(const std::string& line, const std::string& exportName)
{
    const std::string marker = ": " + exportName + ": ";
    const std::size_t at = line.find(marker);
    if (at == std::string::npos)
        return "<no outcome line>";
    const std::size_t start = at + marker.size();
    return line.substr(start, line.find(": ", start) - start);
}

// The host of the callback table: it answers the two variables and makes
// the folder it is handed with every missing level, as an installer does.
struct HostState {
    std::string CommandLine;
    std::string AppName;
    std::optional<std::string> Handed;
};
HostState g_host;

void __stdcall PassDataFolder(const char* folder)
{
    g_host.Handed = folder;
    // Cut by characters: in a DBCS code page a trail byte may be 0x5C.
    const std::wstring path = FromCodePage(folder, CP_ACP).value_or(L"");
    for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

const char* __stdcall GetHostVariable(const char* name)
{
    if (std::string(name) == "<InstallerCommandLine>")
        return g_host.CommandLine.c_str();
    if (std::string(name) == "<AppNameForDLL>")
        return g_host.AppName.c_str();
    return nullptr;
}

class TableExport : public InstallerAdapter {
public:
    TableExport() : module_(Load("AdvancedEntrySilent.dll")) {}
    ~TableExport() override { FreeLibrary(module_); }
    std::string Name() const override { return "AdvancedEntry (callback table)"; }
    bool Takes(const Input& input) const override { return input.AnsiCommandLine && input.AnsiAppName; }
    Answer Configure(const Input& input) override
    {
        using Entry = int(__cdecl*)(HostFunctionTable*);
        const auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module_, "AdvancedEntry")));
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return Answer();
        g_host = HostState{*input.AnsiCommandLine, *input.AnsiAppName, std::nullopt};
        HostFunctionTable table = {};
        table.PassDataFolder = PassDataFolder;
        table.GetHostVariable = GetHostVariable;
        InstallerHost::DebugOutputCatcher told;
        entry(&table);
        Answer answer;
        answer.Word = told.Lines().empty() ? "<none told>" : WordOf(told.Lines().back(), "AdvancedEntry");
        if (g_host.Handed)
            answer.Folder = FromCodePage(*g_host.Handed, CP_ACP).value_or(L"<no text>");
        return answer;
    }

private:
    HMODULE module_;
};

class NsisConfigure : public InstallerAdapter {
public:
    NsisConfigure(const char* target, std::size_t charSize)
        : target_(target), charSize_(charSize),
          module_(Load(std::string("nsis\\") + target + "\\AdvancedEntrySilentNsis.dll"))
    {
    }
    ~NsisConfigure() override { FreeLibrary(module_); }
    std::string Name() const override { return std::string("NSIS Configure (") + target_ + ")"; }
    bool Takes(const Input& input) const override
    {
        return charSize_ == 2 || (input.AnsiCommandLine && input.AnsiAppName);
    }
    Answer Configure(const Input& input) override
    {
        const auto function = reinterpret_cast<TestSupport::NsisFunction>(
            reinterpret_cast<void*>(GetProcAddress(module_, "Configure")));
        EXPECT_NE(function, nullptr);
        if (!function)
            return Answer();
        TestSupport::NsisFakeStack stack(charSize_, 1024);
        stack.Push(input.CommandLine, input.AnsiCommandLine.value_or(""));
        stack.Push(input.AppName, input.AnsiAppName.value_or(""));
        stack.Call(function);
        const std::vector<std::wstring> texts = stack.WideTexts();
        EXPECT_EQ(texts.size(), 2u) << "the word and the folder";
        Answer answer;
        if (texts.size() == 2) {
            answer.Word = TestSupport::Utf8(texts[0]);
            answer.Folder = texts[1];
        }
        return answer;
    }

private:
    const char* target_;
    std::size_t charSize_;
    HMODULE module_;
};

class InnoConfigure : public InstallerAdapter {
public:
    InnoConfigure() : module_(Load("inno\\AdvancedEntrySilentInno.dll")) {}
    ~InnoConfigure() override { FreeLibrary(module_); }
    std::string Name() const override { return "Inno Setup Configure"; }
    bool Takes(const Input&) const override { return true; }
    Answer Configure(const Input& input) override
    {
        using Function = int(__stdcall*)(const wchar_t*, const wchar_t*, wchar_t*, int, wchar_t*, int);
        const auto function =
            reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, "Configure")));
        EXPECT_NE(function, nullptr);
        if (!function)
            return Answer();
        std::vector<wchar_t> word(64, L'\0');
        std::vector<wchar_t> folder(1024, L'\0');
        function(input.AppName.c_str(), input.CommandLine.c_str(), word.data(), static_cast<int>(word.size()),
                 folder.data(), static_cast<int>(folder.size()));
        Answer answer;
        answer.Word = TestSupport::Utf8(word.data());
        answer.Folder = folder.data();
        return answer;
    }

private:
    HMODULE module_;
};

// The deferred Configure action, called with a session in which
// CustomActionData is what the Prepare action made of the properties, as in
// an install. Windows Installer is handed no folder.
class MsiConfigure : public InstallerAdapter {
public:
    MsiConfigure() : module_(Load("AdvancedEntrySilentMsi.dll"))
    {
        MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
        const std::wstring package = Widen(TestSupport::ProgramFolder() + "AdapterTable.msi");
        EXPECT_EQ(MsiOpenPackageW(package.c_str(), &session_), static_cast<UINT>(ERROR_SUCCESS))
            << "AdapterTable.msi (wixl makes it) did not open";
    }
    ~MsiConfigure() override
    {
        if (session_)
            MsiCloseHandle(session_);
        FreeLibrary(module_);
    }
    std::string Name() const override { return "MSI Configure (CustomActionData)"; }
    bool Takes(const Input& input) const override { return input.Property.has_value(); }
    Answer Configure(const Input& input) override
    {
        using Action = UINT(__stdcall*)(MSIHANDLE);
        const auto action = reinterpret_cast<Action>(reinterpret_cast<void*>(GetProcAddress(module_, "Configure")));
        EXPECT_NE(action, nullptr);
        if (!action || !session_)
            return Answer();
        // As an install runs them: Prepare fills Configure's CustomActionData
        // from the properties; the commit drops what was kept for a rollback.
        EXPECT_EQ(MsiSetPropertyW(session_, L"AdvancedEntrySilentAppName", input.AppName.c_str()),
                  static_cast<UINT>(ERROR_SUCCESS));
        EXPECT_EQ(MsiSetPropertyW(session_, L"MATERIALPATH", input.Property->c_str()), static_cast<UINT>(ERROR_SUCCESS));
        EXPECT_EQ(Call("Prepare"), static_cast<UINT>(ERROR_SUCCESS));
        EXPECT_EQ(MsiSetPropertyW(session_, L"CustomActionData", Property(L"AdvancedEntrySilentConfigure").c_str()),
                  static_cast<UINT>(ERROR_SUCCESS));
        Answer answer;
        {
            InstallerHost::DebugOutputCatcher told;
            EXPECT_EQ(action(session_), static_cast<UINT>(ERROR_SUCCESS));
            answer.Word = told.Lines().empty() ? "<none told>" : WordOf(told.Lines().back(), "Configure");
        }
        MsiSetPropertyW(session_, L"CustomActionData", Property(L"AdvancedEntrySilentConfigureCommit").c_str());
        Call("ConfigureCommit");
        return answer;
    }
    bool HandsFolder() const override { return false; }

private:
    UINT Call(const char* name)
    {
        using Action = UINT(__stdcall*)(MSIHANDLE);
        const auto action = reinterpret_cast<Action>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        EXPECT_NE(action, nullptr) << name;
        return action ? action(session_) : ERROR_PROC_NOT_FOUND;
    }
    std::wstring Property(const wchar_t* name) const
    {
        std::wstring value(1 << 16, L'\0');
        DWORD size = static_cast<DWORD>(value.size());
        if (MsiGetPropertyW(session_, name, &value[0], &size) != ERROR_SUCCESS)
            return std::wstring();
        value.resize(size);
        return value;
    }

    // Declared first, so that it goes last, after the session is closed.
    TestSupport::InstallerFolderGuard installerFolder_;
    HMODULE module_;
    MSIHANDLE session_ = 0;
};

std::vector<std::unique_ptr<InstallerAdapter>> Adapters()
{
    std::vector<std::unique_ptr<InstallerAdapter>> adapters;
    adapters.push_back(std::make_unique<TableExport>());
    adapters.push_back(std::make_unique<NsisConfigure>("x86-ansi", 1));
    adapters.push_back(std::make_unique<NsisConfigure>("x86-unicode", 2));
    adapters.push_back(std::make_unique<InnoConfigure>());
    // wixl makes the package at build time; a build without it leaves the
    // MSI actions out.
    if (TestSupport::PathExists(Widen(TestSupport::ProgramFolder() + "AdapterTable.msi")))
        adapters.push_back(std::make_unique<MsiConfigure>());
    else
        std::cout << "AdapterTable.msi is missing (no wixl at build time): the MSI actions are left out\n";
    return adapters;
}

struct Row {
    const char* label;
    unsigned codePage;         // 0: any; otherwise only under this ANSI code page
    const char* commandLine;   // UTF-8
    const char* appName;       // UTF-8
    const char* word;
    const char* materialPath;  // UTF-8, what index.dat holds; null when nothing is written
    // UTF-8, the MSI property that gives the same path; null when none can
    // (a property has no option syntax: no "path=", no '*', and empty is unset).
    const char* property = nullptr;
};

constexpr const char* kApp = "Adapter Table";

const Row kRows[] = {
    {"a plain option", 0, "setup.exe /S path=D:\\x", kApp, "written", "D:\\x", "D:\\x"},
    {"no option", 0, "setup.exe /S", kApp, "no-path-option", nullptr, ""},
    {"an empty option", 0, "setup.exe path=D:\\x path=", kApp, "path-cleared", nullptr},
    {"PATH=", 0, "setup.exe PATH=D:\\x", kApp, "path-option-refused", nullptr},
    {"a TAB in the value", 0, "setup.exe \"path=D:\\a\tb\"", kApp, "path-option-refused", nullptr, "D:\\a\tb"},
    {"a second '='", 0, "setup.exe path=D:\\a=b", kApp, "path-option-refused", nullptr},
    {"the first argument only", 0, "path=D:\\x", kApp, "path-option-refused", nullptr},
    {"quoted whole", 0, "setup.exe \"path=D:\\My Material\"", kApp, "written", "D:\\My Material", "D:\\My Material"},
    {"quoted value", 0, "setup.exe path=\"D:\\My Material\"", kApp, "written", "\"D:\\My Material\"", "\"D:\\My Material\""},
    {"a '*' for a blank", 0, "setup.exe path=D:\\Course*Material", kApp, "written", "D:\\Course Material"},
    {"a refused name", 0, "setup.exe path=D:\\x", "..\\Escape", "app-name-refused", nullptr, "D:\\x"},
    {"a device name", 0, "setup.exe path=D:\\x", "nul", "app-name-refused", nullptr, "D:\\x"},
    {"a TAB in the name", 0, "setup.exe path=D:\\x", "Adapter Vendor\tApp", "app-name-refused", nullptr, "D:\\x"},
    {"a name of two levels", 0, "setup.exe path=D:\\x", "Adapter Vendor\\App", "written", "D:\\x", "D:\\x"},
    {"1252: accents", 1252, "setup.exe path=D:\\Caf\xC3\xA9", "Caf\xC3\xA9 Table", "written", "D:\\Caf\xC3\xA9", "D:\\Caf\xC3\xA9"},
    {"1252: a name it cannot spell", 1252, "setup.exe path=D:\\x", "\xD0\x9A\xD1\x83\xD1\x80\xD1\x81\xD1\x8B",
     "written", "D:\\x"},
    {"1252: a path it cannot spell", 1252, "setup.exe path=D:\\\xD0\x9A\xD1\x83\xD1\x80\xD1\x81\xD1\x8B", kApp,
     "path-not-text", nullptr, "D:\\\xD0\x9A\xD1\x83\xD1\x80\xD1\x81\xD1\x8B"},
    // 表 is 0x95 0x5C in code page 932: its trail byte is no backslash.
    {"932: quoted whole, a trail byte 0x5C last", 932, "setup.exe \"path=D:\\My \xE4\xB8\x80\xE8\xA6\xA7\xE8\xA1\xA8\"",
     "\xE4\xB8\x80\xE8\xA6\xA7\xE8\xA1\xA8", "written", "D:\\My \xE4\xB8\x80\xE8\xA6\xA7\xE8\xA1\xA8",
     "D:\\My \xE4\xB8\x80\xE8\xA6\xA7\xE8\xA1\xA8"},
    {"932: a trail byte 0x5C before a real backslash", 932, "setup.exe \"path=D:\\\xE8\xA1\xA8\\\\\"", kApp, "written",
     "D:\\\xE8\xA1\xA8\\", "D:\\\xE8\xA1\xA8\\"},
};

std::wstring DocumentsFolder()
{
    return TestSupport::CommonDocumentsFolderW().value_or(L"");
}

// The folder of the name's first level below the common documents folder,
// for names that stay inside it.
std::wstring TopFolder(const std::wstring& appName)
{
    return DocumentsFolder() + L"\\" + appName.substr(0, appName.find(L'\\'));
}

std::optional<std::wstring> ReaderFolder(const std::wstring& appName, int& status)
{
    std::wstring buffer(1024, L'\0');
    size_t size = buffer.size();
    status = AesrAppDataFolder(appName.c_str(), &buffer[0], &size);
    if (status != AESR_OK)
        return std::nullopt;
    buffer.resize(size - 1);
    return buffer;
}

std::optional<std::string> ReaderBytes(const std::wstring& folder, int& status)
{
    std::string bytes(AESR_MAX_FILE_BYTES, '\0');
    size_t size = bytes.size();
    status = AesrReadIndexFile((folder + L"\\index.dat").c_str(), &bytes[0], &size);
    if (status != AESR_OK)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

TEST(AdapterTable, EveryAdapterGivesTheSameOutcomeAndBytes)
{
    ASSERT_FALSE(DocumentsFolder().empty()) << "the common documents folder is not available";
    const std::vector<std::unique_ptr<InstallerAdapter>> adapters = Adapters();
    const unsigned codePage = GetACP();
    for (const Row& row : kRows) {
        if (row.codePage != 0 && row.codePage != codePage)
            continue;
        SCOPED_TRACE(row.label);
        Input input;
        input.CommandLine = Widen(row.commandLine);
        input.AppName = Widen(row.appName);
        input.AnsiCommandLine = InCodePage(input.CommandLine, CP_ACP);
        input.AnsiAppName = InCodePage(input.AppName, CP_ACP);
        if (row.property)
            input.Property = Widen(row.property);
        const bool accepted = std::string(row.word) != "app-name-refused";
        std::optional<std::string> expectedBytes;
        if (row.materialPath) {
            const std::optional<std::string> path = InCodePage(Widen(row.materialPath), CP_ACP);
            ASSERT_TRUE(path) << "the row's path must be text of code page " << codePage;
            expectedBytes = "CLIENTMODE\t1\r\nMATERIALPATH\t" + *path + "\r\n";
        }
        int readerStatus = -1;
        const std::optional<std::wstring> readerFolder = ReaderFolder(input.AppName, readerStatus);
        EXPECT_EQ(readerStatus, accepted ? AESR_OK : AESR_NAME_REFUSED) << "the reader: " << AesrStatusText(readerStatus);

        int adaptersRun = 0;
        for (const std::unique_ptr<InstallerAdapter>& adapter : adapters) {
            if (!adapter->Takes(input))
                continue;
            ++adaptersRun;
            SCOPED_TRACE(adapter->Name());
            if (accepted)
                TestSupport::RemoveTree(TopFolder(input.AppName));
            const Answer answer = adapter->Configure(input);
            EXPECT_EQ(answer.Word, row.word);
            if (!accepted) {
                EXPECT_EQ(answer.Folder, L"") << "a folder was handed for a refused name";
                const std::wstring beforeTab = input.AppName.substr(0, input.AppName.find(L'\t'));
                if (beforeTab != input.AppName) {
                    EXPECT_FALSE(TestSupport::PathExists(DocumentsFolder() + L"\\" + beforeTab))
                        << "a folder was made for a part of the name";
                }
                continue;
            }
            // The reader finds the folder the adapter handed, and reads the
            // file there as it was written.
            if (adapter->HandsFolder()) {
                EXPECT_EQ(readerFolder.value_or(L"<none>"), answer.Folder);
            }
            const std::wstring folder = adapter->HandsFolder() ? answer.Folder : readerFolder.value_or(L"");
            EXPECT_EQ(TestSupport::ReadFileBytes(folder + L"\\index.dat"), expectedBytes);
            int status = -1;
            EXPECT_EQ(ReaderBytes(readerFolder.value_or(L""), status), expectedBytes)
                << "the reader: " << AesrStatusText(status);
            TestSupport::RemoveTree(TopFolder(input.AppName));
        }
        EXPECT_GE(adaptersRun, 1) << "no adapter takes the row";
    }
}

}  // namespace
