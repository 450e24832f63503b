// The one line each export tells with OutputDebugStringA, read through the
// installer stand-in ("outcome: [...]"): for each outcome a scenario that
// causes it, with the line's form, export name, outcome word and detail
// checked. Every call also returns 1.
#include "Files.h"
#include "RealVarnholtKey.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "StandInReport.h"
#include "UnixShell.h"
#include "WideNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using TestSupport::QuoteArgument;
using TestSupport::ShellQuote;

constexpr const char* kPrefix = "AdvancedEntrySilent " ADVANCEDENTRYSILENT_VERSION ": ";

// The lines the stand-in shows as told, without "outcome: [" and "]".
std::vector<std::string> ToldLines(const std::string& output)
{
    std::vector<std::string> told;
    for (const std::string& line : TestSupport::ReportLines(output)) {
        const std::string head = "outcome: [";
        if (line.rfind(head, 0) == 0 && line.size() > head.size() && line.back() == ']')
            told.push_back(line.substr(head.size(), line.size() - head.size() - 1));
        else if (line.rfind("outcome:", 0) == 0)
            told.push_back("(" + line + ")");
    }
    return told;
}

// What a call should tell: "<prefix><export>: <word>" and then nothing, or
// ": " and a detail that holds `detailPart`.
struct Expected {
    const char* exportName;  // as told: "AdvancedEntry" or "EntryPoint0"
    const char* word;
    std::optional<std::string> detailPart;  // nullopt: no detail
};

void ExpectTold(const std::string& output, const Expected& expected)
{
    const std::vector<std::string> told = ToldLines(output);
    ASSERT_EQ(told.size(), 1u) << output;
    const std::string& line = told[0];
    const std::string head = kPrefix + std::string(expected.exportName) + ": " + expected.word;
    ASSERT_EQ(line.substr(0, head.size()), head) << output;
    const std::string rest = line.substr(head.size());
    if (!expected.detailPart) {
        EXPECT_EQ(rest, "") << output;
        return;
    }
    ASSERT_EQ(rest.substr(0, 2), ": ") << output;
    EXPECT_NE(rest.find(*expected.detailPart, 2), std::string::npos) << output;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(TestSupport::ReportLines(output).back(), "") << output;
}

// One scenario: what the installer answers and what stands in the way.
struct Scene {
    std::optional<std::string> commandLine;
    std::optional<std::string> appName;
    std::vector<std::string> options;        // more stand-in options
    std::vector<std::shared_ptr<void>> kept;  // undone when the scene ends
    bool limitFileSize = false;               // no file can grow (a full disk)
    const char* call = nullptr;               // the export to call, when not the one told
};

class OutcomeLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::optional<std::string> documents = TestSupport::CommonDocumentsFolder();
        ASSERT_TRUE(documents);
        documents_ = *documents;
        Clean();
    }
    void TearDown() override { Clean(); }

    void Clean() const
    {
        for (const char* name : {kApp, kLinkTarget})
            EXPECT_TRUE(TestSupport::RemoveTree(TestSupport::Widen(documents_ + "\\" + name)));
        DeleteFileA(CommandFile().c_str());
        DeleteFileA(AppNameFile().c_str());
    }

    std::string DataFolder() const { return documents_ + "\\" + kApp; }
    std::string IndexFile() const { return DataFolder() + "\\index.dat"; }
    // The variables travel in files, so that they reach the plug-in byte for
    // byte in every code page.
    static std::string CommandFile() { return TestSupport::ProgramFolder() + "outcome-command-line.txt"; }
    static std::string AppNameFile() { return TestSupport::ProgramFolder() + "outcome-app-name.txt"; }

    std::string Run(const Scene& scene, const char* exportName) const
    {
        const std::string host = TestSupport::ProgramFolder() + "installer-host.exe";
        std::vector<std::string> arguments;
        if (scene.commandLine) {
            EXPECT_TRUE(TestSupport::WriteFileBytes(CommandFile(), *scene.commandLine));
            arguments.push_back("--var-file");
            arguments.push_back("<InstallerCommandLine>=" + CommandFile());
        }
        if (scene.appName) {
            EXPECT_TRUE(TestSupport::WriteFileBytes(AppNameFile(), *scene.appName));
            arguments.push_back("--var-file");
            arguments.push_back("<AppNameForDLL>=" + AppNameFile());
        }
        arguments.insert(arguments.end(), scene.options.begin(), scene.options.end());
        arguments.push_back(exportName);

        if (scene.limitFileSize) {
            // The report goes through a pipe, which the limit does not bind.
            std::string script = "trap '' XFSZ\n(ulimit -f 0; wine " + ShellQuote(host);
            for (const std::string& argument : arguments)
                script += " " + ShellQuote(argument);
            const TestSupport::ShellRun run = TestSupport::RunShell(script + " 2>&1) | cat");
            EXPECT_EQ(run.exitCode, 0) << run.output;
            return run.output;
        }
        std::string line = QuoteArgument(host);
        for (const std::string& argument : arguments)
            line += " " + QuoteArgument(argument);
        const TestSupport::ProgramRun run = TestSupport::RunProgram(line);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        return run.output;
    }

    void MakeDataFolder() const { ASSERT_TRUE(CreateDirectoryA(DataFolder().c_str(), nullptr)) << DataFolder(); }

    static constexpr const char* kApp = "outcome-app";
    static constexpr const char* kLinkTarget = "outcome-link-target";
    std::string documents_;
};

std::shared_ptr<void> Holding(HANDLE handle)
{
    return std::shared_ptr<void>(handle, [](void* h) {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    });
}

template <typename T, typename... Args>
std::shared_ptr<void> Keep(Args&&... args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

TEST_F(OutcomeLine, AdvancedEntryTellsWhyForEachCause)
{
    const std::string folder = DataFolder();
    const std::string path = "setup.exe \"path=D:\\Course Material\"";
    struct Row {
        const char* scenario;
        std::function<void(Scene&)> prepare;
        Expected expected;
    };
    const std::vector<Row> rows = {
        {"written", [&](Scene& s) { s.options = {"--create-folder"}; }, {"AdvancedEntry", "written", folder}},
        {"by ordinal", [&](Scene& s) { s.options = {"--create-folder"}; s.call = "#1"; },
         {"AdvancedEntry", "written", folder}},
        {"no path option", [&](Scene& s) { s.commandLine = "setup.exe other=1 pathx=2"; },
         {"AdvancedEntry", "no-path-option", folder}},
        {"path cleared", [&](Scene& s) { s.commandLine = "setup.exe path=D:\\x \"path=\""; },
         {"AdvancedEntry", "path-cleared", folder}},
        {"path option in upper case", [&](Scene& s) { s.commandLine = "setup.exe \"PATH=D:\\a b\""; },
         {"AdvancedEntry", "path-option-refused", "lower case"}},
        {"path option with two =", [&](Scene& s) { s.commandLine = "setup.exe path=D:\\a=b"; },
         {"AdvancedEntry", "path-option-refused", "'='"}},
        {"path option first", [&](Scene& s) { s.commandLine = "path=D:\\M"; },
         {"AdvancedEntry", "path-option-refused", "first argument"}},
        {"data folder missing", [&](Scene&) {}, {"AdvancedEntry", "data-folder-missing", folder}},
        {"a file at the data folder",
         [&](Scene&) { ASSERT_TRUE(TestSupport::WriteFileBytes(folder, "a file")); },
         {"AdvancedEntry", "data-folder-not-folder", folder}},
        {"index.dat read-only",
         [&](Scene&) {
             MakeDataFolder();
             ASSERT_TRUE(TestSupport::WriteFileBytes(IndexFile(), "earlier"));
             ASSERT_TRUE(SetFileAttributesA(IndexFile().c_str(), FILE_ATTRIBUTE_READONLY));
         },
         {"AdvancedEntry", "file-read-only", folder}},
        {"index.dat a folder",
         [&](Scene&) {
             MakeDataFolder();
             ASSERT_TRUE(CreateDirectoryA(IndexFile().c_str(), nullptr));
         },
         {"AdvancedEntry", "file-is-folder", folder}},
        {"index.dat held open",
         [&](Scene& s) {
             MakeDataFolder();
             ASSERT_TRUE(TestSupport::WriteFileBytes(IndexFile(), "earlier"));
             const HANDLE held = CreateFileA(IndexFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr);
             ASSERT_NE(held, INVALID_HANDLE_VALUE);
             s.kept.push_back(Holding(held));
         },
         {"AdvancedEntry", "file-held", folder}},
        {"disk full",
         [&](Scene& s) {
             MakeDataFolder();
             s.limitFileSize = true;
         },
         {"AdvancedEntry", "write-failed", folder}},
        {"file path too long",
         [&](Scene& s) { s.appName = std::string(MAX_PATH - documents_.size(), 'L'); },
         {"AdvancedEntry", "file-path-too-long", ""}},
        {"null table", [&](Scene& s) { s.options = {"--null-table"}; }, {"AdvancedEntry", "table-null", {}}},
        {"slot 5 null", [&](Scene& s) { s.options = {"--empty-slot", "5"}; }, {"AdvancedEntry", "table-null", {}}},
        {"slot 10 null", [&](Scene& s) { s.options = {"--empty-slot", "10"}; }, {"AdvancedEntry", "table-null", {}}},
        {"command line null", [&](Scene& s) { s.commandLine.reset(); }, {"AdvancedEntry", "command-line-null", {}}},
        {"app name null", [&](Scene& s) { s.appName.reset(); }, {"AdvancedEntry", "app-name-null", {}}},
        {"app name with ..", [&](Scene& s) { s.appName = "..\\outcome-app"; },
         {"AdvancedEntry", "app-name-refused", "'..'"}},
        {"app name a device", [&](Scene& s) { s.appName = "Vendor\\nul.txt"; },
         {"AdvancedEntry", "app-name-refused", "device name"}},
        {"app name a drive", [&](Scene& s) { s.appName = "D:\\App"; }, {"AdvancedEntry", "app-name-refused", "':'"}},
        {"app name empty", [&](Scene& s) { s.appName = ""; }, {"AdvancedEntry", "app-name-refused", "empty"}},
        {"no documents folder", [&](Scene& s) { s.kept.push_back(Keep<TestSupport::BrokenCommonDocuments>()); },
         {"AdvancedEntry", "no-documents-folder", {}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenario);
        Clean();
        Scene scene;
        scene.commandLine = path;
        scene.appName = kApp;
        row.prepare(scene);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string output = Run(scene, scene.call ? scene.call : "AdvancedEntry");
        ExpectTold(output, row.expected);
        EXPECT_NE(output.find("result: 1"), std::string::npos) << output;
        scene.kept.clear();
        const std::optional<std::string> written("CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Course Material\r\n");
        EXPECT_EQ(TestSupport::ReadFileBytes(IndexFile()) == written, std::string(row.expected.word) == "written");
    }
}

// Wine shows OutputDebugStringA texts on its warn+debugstr channel, with
// backslashes doubled: each export tells exactly one line per call, the one
// the stand-in shows.
TEST_F(OutcomeLine, OneDebugStringPerCallAsWineShowsIt)
{
    const std::optional<std::string> host = TestSupport::UnixPath(TestSupport::ProgramFolder() + "installer-host.exe");
    if (!host)
        GTEST_SKIP() << "needs Wine's debug channels";
    Scene scene;
    scene.commandLine = "setup.exe other=1";
    scene.appName = kApp;
    const std::string shown = Run(scene, "AdvancedEntry");
    ExpectTold(shown, {"AdvancedEntry", "no-path-option", DataFolder()});
    const std::vector<std::string> toldLines = ToldLines(shown);
    ASSERT_EQ(toldLines.size(), 1u);
    std::string doubled;
    for (const char c : toldLines[0])
        doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);

    const std::string variables = " --var-file " + ShellQuote("<InstallerCommandLine>=" + CommandFile()) +
                                  " --var-file " + ShellQuote("<AppNameForDLL>=" + AppNameFile());
    for (const std::string& call : {variables + " AdvancedEntry", std::string(" EntryPoint0")}) {
        SCOPED_TRACE(call);
        const TestSupport::RealVarnholtKey varnholt;
        const TestSupport::ShellRun run = TestSupport::RunShell(
            "WINEDEBUG=warn+debugstr wine " + ShellQuote(*host) + call + " 2>&1 >/dev/null | grep OutputDebugStringA");
        const std::vector<std::string> lines = TestSupport::ReportLines(run.output);
        ASSERT_EQ(lines.size(), 1u) << run.output;
        const std::string told = call == " EntryPoint0" ? std::string("warn:debugstr:OutputDebugStringA \"") +
                                                              kPrefix + "EntryPoint0: stored: "
                                                        : "warn:debugstr:OutputDebugStringA \"" + doubled + "\"";
        EXPECT_NE(lines[0].find(told), std::string::npos) << run.output;
    }
}

// A link at the data folder: the folder is handed, the file is not written.
TEST_F(OutcomeLine, AdvancedEntryTellsOfALinkedDataFolder)
{
    const std::optional<std::string> link = TestSupport::UnixPath(DataFolder());
    if (!link)
        GTEST_SKIP() << "needs Wine: the link is made on the Unix side";
    TestSupport::RunShell("test -L " + ShellQuote(*link) + " && rm " + ShellQuote(*link));
    const std::string target = documents_ + "\\" + kLinkTarget;
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    const TestSupport::ShellRun made =
        TestSupport::RunShell("ln -s " + ShellQuote(TestSupport::UnixPath(target).value_or("")) + " " + ShellQuote(*link));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    Scene scene;
    scene.commandLine = "setup.exe path=D:\\M";
    scene.appName = kApp;
    ExpectTold(Run(scene, "AdvancedEntry"), {"AdvancedEntry", "data-folder-linked", DataFolder()});
    EXPECT_FALSE(TestSupport::ReadFileBytes(target + "\\index.dat"));
    // The link itself goes on the Unix side, where it was made.
    EXPECT_EQ(TestSupport::RunShell("rm " + ShellQuote(*link)).exitCode, 0);
}

TEST_F(OutcomeLine, EntryPoint0TellsWhyForEachCause)
{
    struct Row {
        const char* scenario;
        std::function<void(Scene&)> prepare;
        Expected expected;
    };
    const std::vector<Row> rows = {
        {"stored", [](Scene&) {}, {"EntryPoint0", "stored", documents_}},
        {"by ordinal", [](Scene& s) { s.call = "#2"; }, {"EntryPoint0", "stored", documents_}},
        {"no documents folder", [](Scene& s) { s.kept.push_back(Keep<TestSupport::BrokenCommonDocuments>()); },
         {"EntryPoint0", "no-documents-folder", {}}},
        // Below a volatile key no key can be made (error 1021).
        {"key not writable",
         [](Scene&) {
             HKEY key = nullptr;
             ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt", 0, nullptr, REG_OPTION_VOLATILE,
                                       KEY_WRITE, nullptr, &key, nullptr),
                       ERROR_SUCCESS);
             RegCloseKey(key);
         },
         {"EntryPoint0", "key-not-writable", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scenario);
        const TestSupport::RealVarnholtKey varnholt;
        Scene scene;
        row.prepare(scene);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string output = Run(scene, scene.call ? scene.call : "EntryPoint0");
        ExpectTold(output, row.expected);
    }
}

// A common documents folder named with a character the ANSI code page cannot
// spell: neither export hands or stores a path with a guessed character.
TEST_F(OutcomeLine, CodePageCannotSpellTheDocumentsFolder)
{
    const std::wstring unspelled = L"C:\\outcome-\x4E2D\x0141";
    if (TestSupport::InCodePage(unspelled, GetACP()))
        GTEST_SKIP() << "code page " << GetACP() << " spells the folder's name";
    TestSupport::RemoveTree(unspelled);
    TestSupport::MakeFolder(unspelled);
    {
        const TestSupport::CommonDocumentsRedirect redirect(unspelled, L"C:\\outcome-");
        const TestSupport::RealVarnholtKey varnholt;
        Scene scene;
        scene.commandLine = "setup.exe path=D:\\M";
        scene.appName = kApp;
        ExpectTold(Run(scene, "AdvancedEntry"), {"AdvancedEntry", "documents-folder-not-text", {}});
        ExpectTold(Run(Scene(), "EntryPoint0"), {"EntryPoint0", "documents-folder-not-text", {}});
    }
    EXPECT_TRUE(TestSupport::RemoveTree(unspelled));
}

// In a code page of two-byte characters a lead byte alone is no text.
TEST_F(OutcomeLine, CodePageNameNotText)
{
    CPINFO info{};
    if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize < 2)
        GTEST_SKIP() << "code page " << GetACP() << " has no lead bytes (runs as OutcomeLineTest932)";
    BYTE lead = 0;
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
        lead = info.LeadByte[i];
    ASSERT_NE(lead, 0);
    Scene scene;
    scene.commandLine = "setup.exe path=D:\\M";
    scene.appName = std::string("App") + static_cast<char>(lead);
    ExpectTold(Run(scene, "AdvancedEntry"), {"AdvancedEntry", "app-name-not-text", {}});
}

}  // namespace
