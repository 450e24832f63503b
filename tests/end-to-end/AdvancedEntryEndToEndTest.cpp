// AdvancedEntry through the real DLL, driven by the installer stand-in as an
// installer would drive it: by name and by ordinal.
#include "VisibleText.h"
#include "Files.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "StandInReport.h"
#include "Wine.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using TestSupport::QuoteArgument;
using TestSupport::ReportCalls;
using TestSupport::RunProgram;

// A missing folder is recorded as a test failure but does not stop the test; the caller goes on
// with an empty string.
std::string CommonDocuments()
{
    const std::optional<std::string> folder = TestSupport::CommonDocumentsFolder();
    EXPECT_TRUE(folder);
    return folder.value_or("");
}

// ASSERT_TRUE returns from the enclosing function only, so after a failed write the failure is
// recorded and the calling test still runs on.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(TestSupport::WriteFileBytes(path, bytes)) << path;
}

// True for a file and for a folder alike. A path whose attributes cannot be queried for whatever
// reason counts as absent.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Builds the report line for one variable query. No answer reads "null", while an empty answer
// goes through Visible, so a test states which of the two it means.
std::string Asked(const std::string& name, const std::optional<std::string>& answer)
{
    return "asked [" + name + "]: " + (answer ? InstallerHost::Visible(*answer) : std::string("null"));
}

// One call of the plug-in through the stand-in. The command line travels in
// a file, so that it reaches the plug-in byte for byte whatever its length.
struct Installer {
    // Left unset, the option for this variable is not passed at all, which the report shows as a
    // null answer. An empty string is still passed as a value.
    std::optional<std::string> commandLine;
    std::optional<std::string> appName;
    bool createFolder = false;
    // Appended without quoting, so that one entry may hold an option and its value, as
    // "--empty-slot 5" does.
    std::vector<std::string> extra;

    TestSupport::ProgramRun Call(const std::string& exportName) const
    {
        const std::string folder = TestSupport::ProgramFolder();
        std::string line = QuoteArgument(folder + "installer-host.exe");
        if (commandLine) {
            // The file name is the same for each call, so two calls at the same time would
            // overwrite each other's command line.
            const std::string file = folder + "e2e-command-line.txt";
            WriteBytes(file, *commandLine);
            line += " --var-file " + QuoteArgument("<InstallerCommandLine>=" + file);
        }
        if (appName)
            line += " --var " + QuoteArgument("<AppNameForDLL>=" + *appName);
        if (createFolder)
            line += " --create-folder";
        for (const std::string& argument : extra)
            line += " " + argument;
        line += " " + QuoteArgument(exportName);
        return RunProgram(line);
    }
};

// The test parameter is the export to call. Each test works in a folder of its own below the
// common documents folder, named after the test, and CallWith passes that name as the application
// name. Tests that need another name, or a variable left null, fill in an Installer themselves.
class AdvancedEntryEndToEnd : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        documents_ = CommonDocuments();
        // The name of a parameterized test holds a slash, which would split the folder name in
        // two. WritesIndexFileByteForByte/ByName becomes "e2e-WritesIndexFileByteForByte-ByName",
        // so the runs by name and by ordinal do not share a folder.
        app_ = std::string("e2e-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : app_)
            if (c == '/')
                c = '-';
        dataFolder_ = documents_ + "\\" + app_;
        // Clears what a run that ended before TearDown may have left, since several tests expect
        // the folder or its file to be absent.
        RemoveDataFolder();
    }
    void TearDown() override { RemoveDataFolder(); }

    // The order matters: DeleteFileA fails on a read-only file, and RemoveDirectoryA removes only
    // an empty folder. Both index.dat and the data folder are tried as a file and as a folder, and
    // results are ignored because some of these calls are bound to fail. Anything else inside the
    // folder keeps it in place, so a test that adds more must remove it itself.
    void RemoveDataFolder()
    {
        const std::string file = dataFolder_ + "\\index.dat";
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(file.c_str());
        RemoveDirectoryA(file.c_str());
        RemoveDirectoryA(dataFolder_.c_str());
        DeleteFileA(dataFolder_.c_str());
    }

    std::string IndexFile() const { return dataFolder_ + "\\index.dat"; }

    TestSupport::ProgramRun CallWith(const std::string& commandLine, bool createFolder = true) const
    {
        Installer installer;
        installer.commandLine = commandLine;
        installer.appName = app_;
        installer.createFolder = createFolder;
        return installer.Call(GetParam());
    }

    // The calls a run with both variables given makes, in order.
    std::vector<std::string> HandedCalls(const std::string& commandLine) const
    {
        // Handing the folder does not depend on a file being written, so tests that expect no
        // index.dat compare with this same list.
        return {Asked("<InstallerCommandLine>", commandLine), Asked("<AppNameForDLL>", app_),
                "handed data folder: " + InstallerHost::Visible(dataFolder_), "result: 1"};
    }

    std::string documents_;
    std::string app_;
    std::string dataFolder_;
};

// The value goes in exactly as given, quotes included, and the last line also ends in CR LF.
std::string IndexBytes(const std::string& materialPath)
{
    return "CLIENTMODE\t1\r\nMATERIALPATH\t" + materialPath + "\r\n";
}

TEST_P(AdvancedEntryEndToEnd, WritesIndexFileByteForByte)
{
    struct Case {
        const char* commandLine;
        const char* materialPath;
    };
    // The last path= counts, so D:\One followed by D:\Two gives D:\Two, but one holding a line
    // feed is passed over and D:\One stands. Quotes that open after path= stay in the value, even
    // when never closed; quotes around the whole argument are dropped. An asterisk comes out as a
    // space.
    const Case cases[] = {
        {R"("C:\Setup\setup.exe" path="D:\Course Material" other=2)", R"("D:\Course Material")"},
        {R"(setup.exe path=D:\One path=D:\Two)", R"(D:\Two)"},
        {R"(setup.exe path=D:\A*B)", R"(D:\A B)"},
        {"setup.exe path=D:\\A\tB", "D:\\A"},                    // a TAB separates arguments
        {"setup.exe\tpath=D:\\M", "D:\\M"},
        {"setup.exe path=D:\\One path=D:\\A\nMATERIALPATH\tC:\\Evil", "D:\\One"},  // no line of its own
        {"setup.exe path=\xC4rger", "\xC4rger"},
        {R"(setup.exe path="D:\My Material)", R"("D:\My Material)"},
        {R"(setup.exe "path=D:\Course Material")", R"(D:\Course Material)"},  // a launcher's quoting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // Without this, a file left by the case before could pass for the one this case should
        // write.
        RemoveDataFolder();
        const TestSupport::ProgramRun run = CallWith(c.commandLine);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_EQ(ReportCalls(run.output), HandedCalls(c.commandLine)) << run.output;
        EXPECT_EQ(TestSupport::ReadFileBytes(IndexFile()), IndexBytes(c.materialPath));
    }
}

TEST_P(AdvancedEntryEndToEnd, HandsTheFolderButWritesNoFileWithoutMaterialPath)
{
    // The first argument is the program name, so a path= there does not count. An empty last path=
    // cancels the D:\M before it instead of falling back to it. The option name is case-sensitive,
    // and a value with a second equals sign is not taken. The folder is not cleared between cases,
    // so a file written by one makes the later ones fail too.
    for (const char* commandLine : {"", "setup.exe", R"(path=D:\First)", R"(setup.exe path=D:\M path=)",
                                    R"(setup.exe PATH=D:\M "Path=D:\N" path=D:\a=b "path=D:\a=b")"}) {
        SCOPED_TRACE(commandLine);
        const TestSupport::ProgramRun run = CallWith(commandLine);
        EXPECT_EQ(ReportCalls(run.output), HandedCalls(commandLine)) << run.output;
        EXPECT_FALSE(Exists(IndexFile()));
    }
}

TEST_P(AdvancedEntryEndToEnd, ReplacesAnExistingIndexFileWhole)
{
    ASSERT_TRUE(CreateDirectoryA(dataFolder_.c_str(), nullptr));
    // The old content is 1015 bytes and the new one 35, so a file overwritten in place without
    // being cut would still show its old tail.
    WriteBytes(IndexFile(), std::string(1000, 'x') + "\r\nOTHER\tkept?\r\n");
    CallWith("setup.exe path=D:\\New");
    EXPECT_EQ(TestSupport::ReadFileBytes(IndexFile()), IndexBytes("D:\\New"));
}

TEST_P(AdvancedEntryEndToEnd, CallWithoutMaterialPathLeavesAnEarlierFile)
{
    ASSERT_TRUE(CreateDirectoryA(dataFolder_.c_str(), nullptr));
    WriteBytes(IndexFile(), "earlier");
    CallWith("setup.exe other=1");
    EXPECT_EQ(TestSupport::ReadFileBytes(IndexFile()), std::string("earlier"));
}

TEST_P(AdvancedEntryEndToEnd, MissingDataFolderGetsNoFile)
{
    // The plug-in hands over the path all the same and the report equals that of a successful
    // call; only the missing folder shows that it does not create one itself.
    const TestSupport::ProgramRun run = CallWith("setup.exe path=D:\\M", /*createFolder=*/false);
    EXPECT_EQ(ReportCalls(run.output), HandedCalls("setup.exe path=D:\\M")) << run.output;
    EXPECT_FALSE(Exists(dataFolder_));
}

TEST_P(AdvancedEntryEndToEnd, DataFolderThatIsAFileGetsNoFile)
{
    // A plain file takes the place of the folder; the last DeleteFileA in RemoveDataFolder clears
    // it away.
    WriteBytes(dataFolder_, "a file");
    const TestSupport::ProgramRun run = CallWith("setup.exe path=D:\\M", /*createFolder=*/false);
    EXPECT_EQ(ReportCalls(run.output), HandedCalls("setup.exe path=D:\\M")) << run.output;
    EXPECT_EQ(TestSupport::ReadFileBytes(dataFolder_), std::string("a file"));
}

TEST_P(AdvancedEntryEndToEnd, LongestCommandLine)
{
    // 32,767 characters, the most a Windows command line holds.
    const std::string head = "setup.exe path=";
    // The head has 15 characters, which leaves 32,752 for the value. Reading all of them back
    // shows that nothing was cut off.
    const std::string value(32767 - head.size(), 'v');
    const TestSupport::ProgramRun run = CallWith(head + value);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(TestSupport::ReadFileBytes(IndexFile()), IndexBytes(value));
}

TEST_P(AdvancedEntryEndToEnd, NullCommandLineAsksBothAndDoesNothingElse)
{
    Installer installer;
    installer.appName = app_;
    installer.createFolder = true;
    const TestSupport::ProgramRun run = installer.Call(GetParam());
    // The application name is asked for even though the command line was already null.
    const std::vector<std::string> expected = {Asked("<InstallerCommandLine>", std::nullopt),
                                               Asked("<AppNameForDLL>", app_), "result: 1"};
    EXPECT_EQ(ReportCalls(run.output), expected) << run.output;
    EXPECT_FALSE(Exists(dataFolder_));
}

TEST_P(AdvancedEntryEndToEnd, NullAppNameHandsNoFolderAndWritesNothing)
{
    Installer installer;
    installer.commandLine = "setup.exe path=D:\\M";
    installer.createFolder = true;
    const TestSupport::ProgramRun run = installer.Call(GetParam());
    const std::vector<std::string> expected = {Asked("<InstallerCommandLine>", installer.commandLine),
                                               Asked("<AppNameForDLL>", std::nullopt), "result: 1"};
    EXPECT_EQ(ReportCalls(run.output), expected) << run.output;
}

TEST_P(AdvancedEntryEndToEnd, NullTableOrSlotCallsNothing)
{
    // With a single slot empty, the remaining ones are not used either: the report holds no
    // question, just the result, which is still 1.
    for (const char* fault : {"--null-table", "--empty-slot 5", "--empty-slot 10"}) {
        SCOPED_TRACE(fault);
        Installer installer;
        installer.commandLine = "setup.exe path=D:\\M";
        installer.appName = app_;
        installer.createFolder = true;
        installer.extra = {fault};
        const TestSupport::ProgramRun run = installer.Call(GetParam());
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_EQ(ReportCalls(run.output), std::vector<std::string>{"result: 1"}) << run.output;
        EXPECT_FALSE(Exists(dataFolder_));
    }
}

// Names that would put the data folder anywhere but in a folder of its own
// below the common documents folder: nothing is handed, nothing written.
TEST_P(AdvancedEntryEndToEnd, AppNamesThatLeaveTheirFolderAreRefused)
{
    // The folder "App." and "App " would reach on Windows, and the places the
    // other names point at.
    ASSERT_TRUE(CreateDirectoryA(dataFolder_.c_str(), nullptr));
    const std::string watched[] = {documents_ + "\\index.dat", IndexFile(), "C:\\windows\\system32\\index.dat",
                                   "C:\\index.dat", "C:\\users\\index.dat"};
    // Cleared first, so that an older file is not taken for one written by this test.
    for (const std::string& file : watched)
        DeleteFileA(file.c_str());

    // Windows drops a trailing dot or space, so those names would reach the plain folder. "C:"
    // without a backslash is relative to the current folder of that drive, device names such as
    // CON count even with an extension, a colon can name a file's stream, and a slash separates
    // levels like a backslash.
    const std::string names[] = {"", app_ + ".", app_ + " ", "..\\..\\..\\windows\\system32", "..\\..",
                                 "\\" + app_, app_ + "\\", "C:\\" + app_, "C:" + app_, "\\\\server\\share",
                                 "nul", "CON.txt", "Vendor\\com1", app_ + ":stream", app_ + "?", "a/b"};
    const std::string commandLine = "setup.exe path=D:\\M";
    for (const std::string& name : names) {
        SCOPED_TRACE("[" + name + "]");
        Installer installer;
        installer.commandLine = commandLine;
        installer.appName = name;
        installer.createFolder = true;
        const TestSupport::ProgramRun run = installer.Call(GetParam());
        // A refused name shows as a missing "handed" line; both questions are still asked and the
        // result stays 1.
        const std::vector<std::string> expected = {Asked("<InstallerCommandLine>", commandLine),
                                                   Asked("<AppNameForDLL>", name), "result: 1"};
        EXPECT_EQ(ReportCalls(run.output), expected) << run.output;
        for (const std::string& file : watched)
            EXPECT_FALSE(Exists(file)) << file;
    }
}

TEST_P(AdvancedEntryEndToEnd, NestedAppNameWritesIntoItsInnerFolder)
{
    ASSERT_TRUE(CreateDirectoryA(dataFolder_.c_str(), nullptr));
    const std::string inner = dataFolder_ + "\\App";
    Installer installer;
    installer.commandLine = "setup.exe path=D:\\M";
    installer.appName = app_ + "\\App";
    installer.createFolder = true;
    const TestSupport::ProgramRun run = installer.Call(GetParam());
    EXPECT_NE(run.output.find("handed data folder: " + InstallerHost::Visible(inner)), std::string::npos)
        << run.output;
    EXPECT_EQ(TestSupport::ReadFileBytes(inner + "\\index.dat"), IndexBytes("D:\\M"));
    // The inner folder must go before TearDown, which can remove the outer one only when it is
    // empty.
    DeleteFileA((inner + "\\index.dat").c_str());
    RemoveDirectoryA(inner.c_str());
}

// Windows' ANSI file API opens paths of fewer than MAX_PATH (260)
// characters: a file path of 259 is written, one of 260 or more is not.
TEST_P(AdvancedEntryEndToEnd, FilePathMustFitInMaxPath)
{
    struct Case {
        std::size_t filePathLength;
        bool written;
    };
    for (const Case c : {Case{MAX_PATH - 1, true}, Case{MAX_PATH, false}, Case{MAX_PATH + 5, false}}) {
        SCOPED_TRACE(c.filePathLength);
        // A data folder that exists, made through the long-path form of the
        // wide API: "<documents>\<name>\index.dat" has the length of the case.
        const std::string longApp(c.filePathLength - documents_.size() - 1 - 10, 'n');
        // The 1 and 10 taken off above stand for the backslash before the name and for
        // "\index.dat". With a documents path of 25 characters, the 259 case gets a name of 223:
        // 25 + 1 + 223 + 10 = 259.
        const std::string folder = documents_ + "\\" + longApp;
        // Copying char by char into wide characters is right only for ASCII paths. Even the 259
        // case needs the prefix, since its folder path of 249 characters exceeds the 248 that
        // CreateDirectory takes without it.
        const std::wstring wideFolder = L"\\\\?\\" + std::wstring(folder.begin(), folder.end());
        const std::wstring wideFile = wideFolder + L"\\index.dat";
        ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr)) << GetLastError();
        Installer installer;
        installer.commandLine = "setup.exe path=D:\\M";
        installer.appName = longApp;
        const TestSupport::ProgramRun run = installer.Call(GetParam());
        // The folder is handed over in each case, also when the file path below it is too long to
        // open.
        EXPECT_NE(run.output.find("handed data folder: [" + folder + "]"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("result: 1"), std::string::npos) << run.output;
        // Asked through the wide API, because Exists would report a path of 260 characters as
        // absent whether or not the file is there.
        EXPECT_EQ(GetFileAttributesW(wideFile.c_str()) != INVALID_FILE_ATTRIBUTES, c.written);
        if (c.written) {
            EXPECT_EQ(TestSupport::ReadFileBytes(folder + "\\index.dat"), IndexBytes("D:\\M"));
        }
        // TearDown knows only dataFolder_, so this folder is removed here, the file first.
        DeleteFileW(wideFile.c_str());
        RemoveDirectoryW(wideFolder.c_str());
    }
}

TEST_P(AdvancedEntryEndToEnd, FailingFolderQueryHandsNoFolderAndWritesNothing)
{
    SKIP_UNLESS_WINE("the machine's documents folder moved, which only a throwaway prefix may have");
    const std::string commandLine = "setup.exe path=D:\\M";
    // Declared outside the block so that the output can be checked once the documents folder is
    // back in place.
    TestSupport::ProgramRun run;
    {
        TestSupport::BrokenCommonDocuments broken;
        char path[MAX_PATH] = "untouched";
        // Confirms that the query really fails in this state; otherwise the run below would prove
        // nothing.
        ASSERT_TRUE(FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path)));
        run = CallWith(commandLine);
    }
    const std::vector<std::string> expected = {Asked("<InstallerCommandLine>", commandLine),
                                               Asked("<AppNameForDLL>", app_), "result: 1"};
    EXPECT_EQ(ReportCalls(run.output), expected) << run.output;
    // Checks that leaving the block has put the common documents folder back, since later tests
    // depend on it.
    EXPECT_EQ(CommonDocuments(), documents_);
}

INSTANTIATE_TEST_SUITE_P(ByNameAndOrdinal, AdvancedEntryEndToEnd, ::testing::Values("AdvancedEntry", "#1"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             // Names go by position, so they must follow the order of the values
                             // above. "#1" could not serve itself, as a test name may hold only
                             // letters, digits and underscores.
                             return param.index == 0 ? std::string("ByName") : std::string("ByOrdinal");
                         });

}  // namespace
