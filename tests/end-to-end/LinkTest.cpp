// Links planted in the shared documents folder (Unix symlinks, which Wine
// shows to Windows programs as links): the plug-in writes through none of
// them. A folder link as the data folder or as a level of the application
// name gets nothing written anywhere; a file link at index.dat is replaced
// by a plain file and its target keeps its bytes. A link above the
// documents folder is the administrator's choice and is written through.
// The core's Configure (which makes the missing levels) and
// RemoveConfiguration, linked in, make and delete nothing through them: a
// link at a level stops the call before anything is made below it, and a
// link planted as index.dat or a temporary never costs its target. Windows
// opens such a link itself and deletes it as the link; Wine 8 follows it
// whatever the open asks (and deleting through that handle deletes the
// target), so there the link stays, and the folder with it.
#include "CommonDocumentsRedirect.h"
#include "Configuration.h"
#include "CoreAppName.h"
#include "FieldSupport.h"
#include "Files.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "UnixShell.h"
#include "WideNames.h"
#include "Wine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Field::IndexBytes;
using TestSupport::ReadFileBytes;
using TestSupport::ShellQuote;

// Every file below `folder` with its bytes, by path relative to it; folders
// stand with an empty value and a trailing backslash. Follows no links.
using Tree = std::map<std::string, std::string>;

void Collect(const std::string& folder, const std::string& relative, Tree& tree)
{
    for (const std::string& name : Field::FolderEntries(folder)) {
        const std::string path = folder + "\\" + name;
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            tree[relative + name + "\\"] = "";
            Collect(path, relative + name + "\\", tree);
        } else {
            tree[relative + name] = ReadFileBytes(path).value_or("<unreadable>");
        }
    }
}

Tree TreeOf(const std::string& folder)
{
    Tree tree;
    Collect(folder, "", tree);
    return tree;
}

std::string Listing(const Tree& tree)
{
    std::string text;
    for (const auto& entry : tree)
        text += "\n  " + entry.first +
                (entry.second.empty() ? "" : " (" + std::to_string(entry.second.size()) + " bytes)");
    return text;
}

const char kSettings[] = "[Settings]\r\nServer=update.example.com\r\n";
const char kOtherIndex[] = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Other\r\n";

// The documents folder, a folder outside it (C:\field-outside) and the links
// a test plants; all of them removed before and after each test, links first
// (rm does not follow them).
class Links : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_UNLESS_WINE("links made with ln -s by /bin/sh, and a moved documents folder");
        Field::RepairLeftoverRedirects();
        const std::optional<std::string> documents = TestSupport::CommonDocumentsFolder();
        ASSERT_TRUE(documents);
        documents_ = *documents;
        Clean();
        ASSERT_TRUE(CreateDirectoryA(kOutside, nullptr));
    }
    void TearDown() override
    {
        if (!IsSkipped())
            Clean();
    }

    void Clean()
    {
        std::string script = "rm -f";
        for (const std::string& link : {Documents("field-LinkApp"), Documents("field-OtherLinkApp"),
                                        Documents("field-FileLinkApp\\index.dat"), Documents("field-Vendor"),
                                        std::string(kLinkedDocuments)})
            script += " " + ShellQuote(Unix(link));
        script += "\nrm -rf " + ShellQuote(Unix(kOutside)) + " " + ShellQuote(Unix(Documents("field-FileLinkApp"))) +
                  " " + ShellQuote(Unix(Documents("field-OtherApp"))) + "\n";
        const TestSupport::ShellRun run = TestSupport::RunShell(script);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const char* path :
             {"field-LinkApp", "field-OtherLinkApp", "field-FileLinkApp", "field-Vendor", "field-OtherApp"})
            EXPECT_FALSE(Field::Exists(Documents(path))) << path << " stays";
        EXPECT_FALSE(Field::Exists(kOutside));
    }

    std::string Documents(const std::string& name) const { return documents_ + "\\" + name; }
    static std::string Unix(const std::string& windowsPath)
    {
        // The path may not exist (yet): its folder does, or C:\ does.
        const std::size_t slash = windowsPath.find_last_of('\\');
        const std::optional<std::string> folder = TestSupport::UnixPath(windowsPath.substr(0, slash + 1));
        EXPECT_TRUE(folder) << windowsPath;
        std::string path = folder.value_or("/nonexistent/") + windowsPath.substr(slash + 1);
        return path;
    }

    // Plants a Unix symlink at `link` (a Windows path) that points to `target`.
    static void Plant(const std::string& link, const std::string& target)
    {
        const TestSupport::ShellRun run =
            TestSupport::RunShell("ln -s " + ShellQuote(Unix(target)) + " " + ShellQuote(Unix(link)));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_TRUE(Field::Exists(link)) << link;
    }
    static bool IsUnixLink(const std::string& path)
    {
        return TestSupport::RunShell("test -L " + ShellQuote(Unix(path))).exitCode == 0;
    }

    static void MakeFolder(const std::string& path) { ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path; }
    static void MakeFile(const std::string& path, const std::string& bytes)
    {
        ASSERT_TRUE(TestSupport::WriteFileBytes(path, bytes)) << path;
    }

    static constexpr const char* kOutside = "C:\\field-outside";
    // One of Field::kRedirects, so that a crashed run's redirect is repaired.
    static constexpr const char* kLinkedDocuments = "C:\\field-linked-documents";
    std::string documents_;
};

TEST_F(Links, FolderLinkAsDataFolderGetsNothingWritten)
{
    struct Case {
        const char* app;
        std::string target;
    };
    const std::string outsideTarget = std::string(kOutside) + "\\LinkTarget";
    const std::string otherApp = Documents("field-OtherApp");
    MakeFolder(outsideTarget);
    MakeFolder(otherApp);
    MakeFile(otherApp + "\\index.dat", kOtherIndex);
    const Case cases[] = {
        {"field-LinkApp", outsideTarget},  // a folder outside the documents folder
        {"field-OtherLinkApp", otherApp},  // the folder of another application
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        Plant(Documents(c.app), c.target);
        const Tree outsideBefore = TreeOf(kOutside);
        const Tree otherBefore = TreeOf(otherApp);
        const std::vector<std::string> documentsBefore = Field::FolderEntries(documents_);

        const TestSupport::ProgramRun run = Field::StandIn{"setup.exe path=D:\\Material", c.app}.Run("links");
        // The folder is still handed; the installer decides what to do with it.
        EXPECT_TRUE(Field::Handed(run, Documents(c.app))) << run.output;
        EXPECT_EQ(TreeOf(kOutside), outsideBefore) << "outside now:" << Listing(TreeOf(kOutside));
        EXPECT_EQ(TreeOf(otherApp), otherBefore) << "the other application's folder now:" << Listing(TreeOf(otherApp));
        EXPECT_EQ(Field::FolderEntries(documents_), documentsBefore);
        EXPECT_TRUE(IsUnixLink(Documents(c.app)));
    }
}

TEST_F(Links, FileLinkAtIndexDatIsReplacedAndItsTargetKeepsItsBytes)
{
    const std::string otherProgram = std::string(kOutside) + "\\OtherProgram";
    const std::string settings = otherProgram + "\\settings.ini";
    const std::string folder = Documents("field-FileLinkApp");
    const std::string index = folder + "\\index.dat";
    MakeFolder(otherProgram);
    MakeFile(settings, kSettings);
    MakeFolder(folder);
    Plant(index, settings);
    ASSERT_EQ(ReadFileBytes(index), std::string(kSettings));

    const TestSupport::ProgramRun run = Field::StandIn{"setup.exe path=D:\\Material", "field-FileLinkApp"}.Run("links");
    EXPECT_TRUE(Field::Handed(run, folder)) << run.output;
    EXPECT_EQ(ReadFileBytes(settings), std::string(kSettings)) << "the link's target was written";
    EXPECT_EQ(TreeOf(kOutside), (Tree{{"OtherProgram\\", ""}, {"OtherProgram\\settings.ini", kSettings}}))
        << Listing(TreeOf(kOutside));
    const std::optional<std::string> after = ReadFileBytes(index);
    EXPECT_TRUE(Field::EarlierOrComplete(after, std::string(kSettings), IndexBytes("D:\\Material")));
    EXPECT_EQ(after, IndexBytes("D:\\Material"));
    EXPECT_FALSE(IsUnixLink(index)) << "index.dat is still a link";
    EXPECT_EQ(Field::FolderEntries(folder), std::vector<std::string>{"index.dat"});
}

TEST_F(Links, LinkAtAnInnerLevelOfTheNameGetsNothingWritten)
{
    // field-Vendor\App, where field-Vendor leads outside.
    const std::string vendor = std::string(kOutside) + "\\Vendor";
    MakeFolder(vendor);
    MakeFolder(vendor + "\\App");
    Plant(Documents("field-Vendor"), vendor);
    const Tree before = TreeOf(kOutside);

    const TestSupport::ProgramRun run = Field::StandIn{"setup.exe path=D:\\Material", "field-Vendor\\App"}.Run("links");
    EXPECT_TRUE(Field::Handed(run, Documents("field-Vendor\\App"))) << run.output;
    EXPECT_EQ(TreeOf(kOutside), before) << "outside now:" << Listing(TreeOf(kOutside));
}

TEST_F(Links, LinkAboveTheDocumentsFolderIsWrittenThrough)
{
    // The documents folder itself is reached through a link.
    const std::string real = std::string(kOutside) + "\\RealDocuments";
    MakeFolder(real);
    Plant(kLinkedDocuments, real);
    TestSupport::CommonDocumentsRedirect redirected(TestSupport::Widen(kLinkedDocuments));
    ASSERT_EQ(TestSupport::CommonDocumentsFolder(), std::string(kLinkedDocuments));

    const TestSupport::ProgramRun run = Field::StandIn{"setup.exe path=D:\\Material", "App"}.Run("links");
    const std::string folder = std::string(kLinkedDocuments) + "\\App";
    EXPECT_TRUE(Field::Handed(run, folder)) << run.output;
    EXPECT_EQ(ReadFileBytes(folder + "\\index.dat"), IndexBytes("D:\\Material"));
    EXPECT_EQ(ReadFileBytes(real + "\\App\\index.dat"), IndexBytes("D:\\Material"));
}

namespace Core = AdvancedEntrySilent;

Core::AppNameText Name(const std::string& name)
{
    return TestSupport::CoreAppName(std::wstring(name.begin(), name.end()));
}

TEST_F(Links, ConfigureMakesNothingBelowALinkedLevel)
{
    // field-Vendor leads to an empty folder outside; the levels below it are missing.
    const std::string vendor = std::string(kOutside) + "\\Vendor";
    MakeFolder(vendor);
    Plant(Documents("field-Vendor"), vendor);
    for (const char* name : {"field-Vendor\\App", "field-Vendor\\Sub\\App"}) {
        SCOPED_TRACE(name);
        Core::HandedFolder handed;
        const Core::Verdict verdict =
            Core::Configure(Name(name), Core::PathOptionFromAnsi("setup.exe path=D:\\Material"), handed);
        EXPECT_EQ(verdict.Outcome, Core::Outcome::DataFolderLinked) << Core::OutcomeWord(verdict.Outcome);
        EXPECT_EQ(TreeOf(kOutside), (Tree{{"Vendor\\", ""}})) << "outside now:" << Listing(TreeOf(kOutside));
    }
}

TEST_F(Links, RemoveConfigurationDeletesNothingThroughALink)
{
    const std::string otherProgram = std::string(kOutside) + "\\OtherProgram";
    MakeFolder(otherProgram);
    MakeFile(otherProgram + "\\settings.ini", kSettings);
    MakeFile(otherProgram + "\\index.dat.1-1.tmp", kOtherIndex);
    // A plain data folder whose index.dat and temporary are links outside.
    const std::string folder = Documents("field-FileLinkApp");
    MakeFolder(folder);
    Plant(folder + "\\index.dat", otherProgram + "\\settings.ini");
    Plant(folder + "\\index.dat.1-1.tmp", otherProgram + "\\index.dat.1-1.tmp");
    // A data folder that is a link, and one below a linked level, each
    // holding what an install leaves.
    const std::string target = std::string(kOutside) + "\\LinkTarget";
    const std::string vendor = std::string(kOutside) + "\\Vendor";
    MakeFolder(vendor);
    for (const std::string& leaf : {target, vendor + "\\App"}) {
        MakeFolder(leaf);
        MakeFile(leaf + "\\index.dat", kOtherIndex);
        MakeFile(leaf + "\\index.dat.1-1.tmp", kOtherIndex);
    }
    Plant(Documents("field-LinkApp"), target);
    Plant(Documents("field-Vendor"), vendor);
    const Tree outsideBefore = TreeOf(kOutside);

    struct Case {
        const char* name;
        Core::Outcome outcome;
    };
    for (const Case c : {Case{"field-LinkApp", Core::Outcome::DataFolderLinked},
                         Case{"field-Vendor\\App", Core::Outcome::DataFolderLinked},
                         Case{"field-FileLinkApp", Core::Outcome::DataFolderKept}}) {
        SCOPED_TRACE(c.name);
        const Core::Verdict verdict = Core::RemoveConfiguration(Name(c.name));
        EXPECT_EQ(verdict.Outcome, c.outcome) << Core::OutcomeWord(verdict.Outcome);
        EXPECT_EQ(TreeOf(kOutside), outsideBefore) << "outside now:" << Listing(TreeOf(kOutside));
    }
    EXPECT_TRUE(IsUnixLink(folder + "\\index.dat"));
    EXPECT_TRUE(IsUnixLink(folder + "\\index.dat.1-1.tmp"));
    EXPECT_TRUE(IsUnixLink(Documents("field-LinkApp")));
    EXPECT_TRUE(IsUnixLink(Documents("field-Vendor")));
}

}  // namespace
