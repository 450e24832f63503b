// --create-folder makes the folder handed to it with every missing level, as
// installers make an install folder, so that the plug-in can write there.
#include "Files.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "WideNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(InstallerHostCreateFolder, MakesEveryMissingLevel)
{
    const std::optional<std::string> documents = TestSupport::CommonDocumentsFolder();
    ASSERT_TRUE(documents);
    const std::string top = *documents + "\\installer-host-levels";
    ASSERT_TRUE(TestSupport::RemoveTree(TestSupport::Widen(top)));
    const std::string commandFile = TestSupport::ProgramFolder() + "installer-host-levels.txt";
    ASSERT_TRUE(TestSupport::WriteFileBytes(commandFile, "setup.exe path=D:\\M"));

    const TestSupport::ProgramRun run = TestSupport::RunProgram(
        TestSupport::QuoteArgument(TestSupport::ProgramFolder() + "installer-host.exe") + " --create-folder" +
        " --var-file " + TestSupport::QuoteArgument("<InstallerCommandLine>=" + commandFile) + " --var " +
        TestSupport::QuoteArgument("<AppNameForDLL>=installer-host-levels\\Vendor\\App") + " AdvancedEntry");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output.find("could not create"), std::string::npos) << run.output;
    EXPECT_EQ(TestSupport::ReadFileBytes(top + "\\Vendor\\App\\index.dat"),
              std::optional<std::string>("CLIENTMODE\t1\r\nMATERIALPATH\tD:\\M\r\n"))
        << run.output;

    EXPECT_TRUE(TestSupport::RemoveTree(TestSupport::Widen(top)));
    DeleteFileA(commandFile.c_str());
}

}  // namespace
