// A common documents folder configured in a form that is not normalised
// (a ".." level, forward slashes, a trailing backslash) is written into all
// the same: the folder is handed normalised, and index.dat lands in the
// folder it names.
#include "CommonDocumentsRedirect.h"
#include "FieldSupport.h"
#include "Files.h"
#include "ShellFolders.h"
#include "WideNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Field::IndexBytes;
using TestSupport::ReadFileBytes;

constexpr const char* kApp = "field-FormApp";

TEST(DocumentsForm, UnnormalisedDocumentsFolderIsWrittenInto)
{
    const std::optional<std::string> documents = TestSupport::CommonDocumentsFolder();
    ASSERT_EQ(documents, std::string("C:\\users\\Public\\Documents")) << "the prefix's default is assumed";
    const std::string folder = *documents + "\\" + kApp;
    const char* const forms[] = {
        "C:\\users\\Public\\..\\Public\\Documents",
        "C:/users/Public/Documents",
        "C:\\users\\Public\\.\\Documents",
        "C:\\users\\Public\\Documents\\",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        Field::RemoveFolder(folder);
        TestSupport::CommonDocumentsRedirect redirected(TestSupport::Widen(form));
        ASSERT_EQ(TestSupport::CommonDocumentsFolder().value_or("<none>").substr(0, 8), std::string(form).substr(0, 8));

        const TestSupport::ProgramRun run = Field::StandIn{"setup.exe path=D:\\Form", kApp}.Run("form");
        // Handed in the one normalised form, whatever the configured form.
        EXPECT_TRUE(Field::Handed(run, folder)) << run.output;
        EXPECT_EQ(ReadFileBytes(folder + "\\index.dat"), IndexBytes("D:\\Form")) << run.output;
        EXPECT_EQ(Field::FolderEntries(folder), std::vector<std::string>{"index.dat"});
    }
    Field::RemoveFolder(folder);
    EXPECT_FALSE(Field::Exists(folder));
}

}  // namespace
