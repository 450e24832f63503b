#include "CodePageSuite.h"

#include "Files.h"
#include "VisibleText.h"
#include "ShellFolders.h"
#include "StandInReport.h"
#include "Wine.h"

#include <algorithm>
#include <cstdlib>

namespace CodePage {
namespace {

using TestSupport::Utf8;

constexpr const char* kVarnholt = "SOFTWARE\\Varnholt";
constexpr const char* kQuenby = "SOFTWARE\\Varnholt\\Quenby";
constexpr const char* kDataFolder = "DataFolder";
// Every base folder of these suites starts so; a shell folder left pointing
// below it is a crashed run's.
constexpr const wchar_t* kBasePrefix = L"C:\\codepage-";

std::string Asked(const std::string& name, const std::string& answer)
{
    return "asked [" + name + "]: " + InstallerHost::Visible(answer);
}

std::string VariableFile(const char* name)
{
    return TestSupport::ProgramFolder() + "codepage-" + name + ".txt";
}

StandInRun RunStandIn(const std::string& arguments)
{
    const TestSupport::ProgramRun run = TestSupport::RunProgram(
        TestSupport::QuoteArgument(TestSupport::ProgramFolder() + "installer-host.exe") + " " + arguments);
    StandInRun result;
    result.exitCode = run.exitCode;
    result.output = run.output;
    result.calls = TestSupport::ReportCalls(run.output);
    return result;
}

const char* EnvironmentOr(const char* name, const char* otherwise)
{
    const char* value = std::getenv(name);
    return value ? value : otherwise;
}

}  // namespace

std::vector<std::string> CallsWithoutFolder(const std::string& commandLine, const std::string& appName)
{
    return {Asked("<InstallerCommandLine>", commandLine), Asked("<AppNameForDLL>", appName), "result: 1"};
}

std::vector<std::string> CallsHanding(const std::string& commandLine, const std::string& appName,
                                      const std::string& dataFolder)
{
    return {Asked("<InstallerCommandLine>", commandLine), Asked("<AppNameForDLL>", appName),
            "handed data folder: " + InstallerHost::Visible(dataFolder), "result: 1"};
}

std::string IndexBytes(const std::string& materialPath)
{
    return "CLIENTMODE\t1\r\nMATERIALPATH\t" + materialPath + "\r\n";
}

void CodePageTest::SetUp()
{
    SKIP_UNLESS_WINE("the ANSI code page from LC_ALL, names made through Wine's Unix side, a moved documents "
                     "folder");
    ASSERT_EQ(GetACP(), codePage_) << "the test runs under the wrong ANSI code page: LC_ALL="
                                   << EnvironmentOr("LC_ALL", "(unset)") << ", LOCPATH="
                                   << EnvironmentOr("LOCPATH", "(unset)");
    ASSERT_TRUE(TestSupport::RemoveTree(base_)) << "a leftover " << Utf8(base_) << " cannot be removed";
    TestSupport::MakeFolder(base_);
    AssertNamesReachLinuxInUtf8();
    if (HasFatalFailure())
        return;
    RemoveVarnholtKey();
}

void CodePageTest::TearDown()
{
    if (IsSkipped())
        return;
    redirect_.reset();
    RemoveVarnholtKey();
    EXPECT_TRUE(TestSupport::RemoveTree(base_)) << Utf8(base_) << " stays";
    DeleteFileA(VariableFile("command-line").c_str());
    DeleteFileA(VariableFile("app-name").c_str());
}

std::string CodePageTest::Spelled(const std::wstring& text) const
{
    const std::optional<std::string> bytes = TestSupport::InCodePage(text, codePage_);
    EXPECT_TRUE(bytes) << Utf8(text) << " has no spelling in code page " << codePage_;
    return bytes.value_or("");
}

void CodePageTest::PointCommonDocumentsAt(const std::wstring& folder)
{
    redirect_.reset();
    redirect_.emplace(folder, kBasePrefix);
    ASSERT_EQ(TestSupport::CommonDocumentsFolderW(), folder) << "the shell does not give " << Utf8(folder);
}

StandInRun CodePageTest::CallAdvancedEntry(const std::string& commandLine, const std::string& appName) const
{
    const std::string commandLineFile = VariableFile("command-line");
    const std::string appNameFile = VariableFile("app-name");
    EXPECT_TRUE(TestSupport::WriteFileBytes(commandLineFile, commandLine));
    EXPECT_TRUE(TestSupport::WriteFileBytes(appNameFile, appName));
    const StandInRun run = RunStandIn("--var-file " + TestSupport::QuoteArgument("<InstallerCommandLine>=" + commandLineFile) +
                               " --var-file " + TestSupport::QuoteArgument("<AppNameForDLL>=" + appNameFile) +
                               " --create-folder AdvancedEntry");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    return run;
}

StandInRun CodePageTest::CallEntryPoint0() const
{
    const StandInRun run = RunStandIn("EntryPoint0");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.calls, std::vector<std::string>{"result: 1"}) << run.output;
    return run;
}

std::optional<TestSupport::RawValue> CodePageTest::StoredDataFolder() const
{
    return TestSupport::ReadRawValue(HKEY_LOCAL_MACHINE, kQuenby, kDataFolder);
}

void CodePageTest::StoreDataFolder(const std::string& bytes) const
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kQuenby, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    TestSupport::SetRawValue(HKEY_LOCAL_MACHINE, kQuenby, kDataFolder, REG_SZ, bytes);
}

void CodePageTest::RemoveVarnholtKey() const
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kVarnholt);
    EXPECT_FALSE(TestSupport::KeyExists(HKEY_LOCAL_MACHINE, kVarnholt));
}

void CodePageTest::ExpectLocaleInForce()
{
    // A program the test starts (the stand-in) gets the test's locale.
    const TestSupport::ProgramRun probe =
        TestSupport::RunProgram(TestSupport::QuoteArgument(TestSupport::ProgramFolder() + "codepage-probe.exe"));
    EXPECT_EQ(probe.output, "ACP " + std::to_string(codePage_) + "\r\n");
}

void CodePageTest::AssertNamesReachLinuxInUtf8() const
{
    // Without the locale Wine still gives the right code page, but cannot
    // create a name outside ASCII.
    const std::wstring name = L"Документы-表-ä";
    const std::wstring folder = Below(name);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr))
        << "Wine cannot create " << Utf8(name) << " (error " << GetLastError() << "): LC_ALL="
        << EnvironmentOr("LC_ALL", "(unset)") << " is missing from LOCPATH=" << EnvironmentOr("LOCPATH", "(unset)");
    const std::optional<std::string> unixName = TestSupport::UnixFileName(folder);
    RemoveDirectoryW(folder.c_str());
    ASSERT_TRUE(unixName) << "Wine gives no Unix name for " << Utf8(folder);
    const std::string utf8 = "/" + Utf8(name);
    ASSERT_EQ(unixName->substr(unixName->size() - std::min(unixName->size(), utf8.size())), utf8)
        << "the name reaches Linux as " << *unixName;
}

void CodePageTest::ExpectAdvancedEntryFor(const FolderCase& c)
{
    SCOPED_TRACE(c.what);
    const std::wstring folder = Below(c.folder);
    ASSERT_EQ(TestSupport::InCodePage(folder, codePage_).has_value(), c.spelled) << "the case is wrong";
    TestSupport::MakeFolder(folder);
    if (!c.spelled)
        TestSupport::MakeFolder(folder + L"\\App");  // a write into the right folder would succeed
    if (c.trap)
        TestSupport::MakeFolder(Below(c.trap));
    PointCommonDocumentsAt(folder);
    if (c.trap) {
        // What the ANSI query gives is the trap's name.
        ASSERT_EQ(TestSupport::CommonDocumentsFolder(), Spelled(Below(c.trap))) << "the trap is not what best fit gives";
    }

    const std::string commandLine = "setup.exe path=D:\\M";
    const TestSupport::Tree before = Snapshot();
    const StandInRun run = CallAdvancedEntry(commandLine, "App");
    const TestSupport::Tree after = Snapshot();
    if (c.spelled) {
        const std::string dataFolder = Spelled(folder) + "\\App";
        EXPECT_EQ(run.calls, CallsHanding(commandLine, "App", dataFolder)) << run.output;
        EXPECT_EQ(TestSupport::ReadFileBytes(folder + L"\\App\\index.dat"), IndexBytes("D:\\M"));
        TestSupport::Tree expected = before;
        expected[std::wstring(c.folder) + L"\\App"] = "<folder>";
        expected[std::wstring(c.folder) + L"\\App\\index.dat"] = IndexBytes("D:\\M");
        EXPECT_EQ(TestSupport::TreeChanges(expected, after), "") << "the tree differs from the one expected";
    } else {
        EXPECT_EQ(run.calls, CallsWithoutFolder(commandLine, "App")) << run.output;
        EXPECT_EQ(TestSupport::TreeChanges(before, after), "") << "the plug-in or the stand-in wrote:\n" << run.output;
        if (c.trap) {
            EXPECT_TRUE(TestSupport::ListTree(Below(c.trap)).empty()) << "the trap folder got a file";
        }
    }
    redirect_.reset();
    EXPECT_TRUE(TestSupport::RemoveTree(folder));
    if (c.trap) {
        EXPECT_TRUE(TestSupport::RemoveTree(Below(c.trap)));
    }
}

void CodePageTest::ExpectEntryPoint0For(const FolderCase& c)
{
    SCOPED_TRACE(c.what);
    const std::wstring folder = Below(c.folder);
    ASSERT_EQ(TestSupport::InCodePage(folder, codePage_).has_value(), c.spelled) << "the case is wrong";
    TestSupport::MakeFolder(folder);
    if (c.trap)
        TestSupport::MakeFolder(Below(c.trap));
    PointCommonDocumentsAt(folder);
    RemoveVarnholtKey();

    const StandInRun first = CallEntryPoint0();
    if (c.spelled) {
        const std::optional<TestSupport::RawValue> stored = StoredDataFolder();
        ASSERT_TRUE(stored) << first.output;
        EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(InstallerHost::Visible(stored->bytes), InstallerHost::Visible(Spelled(folder) + '\0'));
        EXPECT_EQ(TestSupport::ReadStringValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Varnholt\\Quenby", L"DataFolder"),
                  folder);
    } else {
        const std::optional<TestSupport::RawValue> stored = StoredDataFolder();
        EXPECT_FALSE(stored) << "stored " << InstallerHost::Visible(stored ? stored->bytes : "") << "\n"
                             << first.output;
        // An earlier value stays as it was.
        const std::string earlier("C:\\Earlier", 11);
        StoreDataFolder(earlier);
        CallEntryPoint0();
        const std::optional<TestSupport::RawValue> kept = StoredDataFolder();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(InstallerHost::Visible(kept->bytes), InstallerHost::Visible(earlier));
    }
    RemoveVarnholtKey();
    redirect_.reset();
    EXPECT_TRUE(TestSupport::RemoveTree(folder));
    if (c.trap) {
        EXPECT_TRUE(TestSupport::RemoveTree(Below(c.trap)));
    }
}

}  // namespace CodePage
