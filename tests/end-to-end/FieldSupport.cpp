#include "FieldSupport.h"

#include "CommonDocumentsRedirect.h"
#include "Files.h"
#include "VisibleText.h"
#include "StandInReport.h"
#include "WideNames.h"

#include <windows.h>

#include <algorithm>

namespace Field {

const char* const kRedirects[3] = {"Q:\\docs", "Q:\\", "C:\\field-linked-documents"};

void RepairLeftoverRedirects()
{
    for (const char* folder : kRedirects)
        TestSupport::RepairCommonDocumentsLeftover(TestSupport::Widen(folder));
}

std::string IndexBytes(const std::string& materialPath)
{
    return "CLIENTMODE\t1\r\nMATERIALPATH\t" + materialPath + "\r\n";
}

std::string LongPath(std::size_t length, char fill)
{
    std::string path = "D:\\";
    path.resize(std::max(length, path.size()), fill);
    return path;
}

namespace {

std::string CommandLineFile(const std::string& tag)
{
    return TestSupport::ProgramFolder() + "field-" + tag + "-command-line.txt";
}

}  // namespace

std::string StandIn::ProgramLine(const std::string& tag) const
{
    const std::string file = CommandLineFile(tag);
    EXPECT_TRUE(TestSupport::WriteFileBytes(file, commandLine)) << file;
    std::string line = TestSupport::QuoteArgument(TestSupport::ProgramFolder() + "installer-host.exe");
    line += " --var-file " + TestSupport::QuoteArgument("<InstallerCommandLine>=" + file);
    line += " --var " + TestSupport::QuoteArgument("<AppNameForDLL>=" + appName);
    if (createFolder)
        line += " --create-folder";
    return line + " AdvancedEntry";
}

void StandIn::RemoveFiles(const std::string& tag)
{
    DeleteFileA(CommandLineFile(tag).c_str());
}

TestSupport::ProgramRun StandIn::Run(const std::string& tag) const
{
    const TestSupport::ProgramRun run = TestSupport::RunProgram(ProgramLine(tag));
    RemoveFiles(tag);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("result: 1"), std::string::npos) << run.output;
    return run;
}

std::string HandedLine(const std::string& folder)
{
    return "handed data folder: " + InstallerHost::Visible(folder);
}

bool Handed(const TestSupport::ProgramRun& run, const std::string& folder)
{
    const std::vector<std::string> lines = TestSupport::ReportLines(run.output);
    return std::find(lines.begin(), lines.end(), HandedLine(folder)) != lines.end();
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TemporaryFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : FolderEntries(folder)) {
        const std::string head = "index.dat.";
        const std::string tail = ".tmp";
        if (name.size() > head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
            name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
            names.push_back(name);
    }
    return names;
}

void RemoveFolder(const std::string& folder)
{
    for (const std::string& name : FolderEntries(folder)) {
        const std::string path = folder + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

std::string Describe(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return "no file";
    if (bytes->empty())
        return "an empty file";
    const std::size_t shown = 40;
    std::string text = std::to_string(bytes->size()) + " bytes ";
    if (bytes->size() <= 2 * shown)
        return text + InstallerHost::Visible(*bytes);
    return text + InstallerHost::Visible(bytes->substr(0, shown)) + " ... " +
           InstallerHost::Visible(bytes->substr(bytes->size() - shown));
}

::testing::AssertionResult EarlierOrComplete(const std::optional<std::string>& actual,
                                             const std::optional<std::string>& earlier, const std::string& complete)
{
    if (actual == earlier || actual == complete)
        return ::testing::AssertionSuccess();
    std::string what = "index.dat is " + Describe(actual);
    if (actual && !actual->empty() && complete.compare(0, actual->size(), *actual) == 0)
        what += ": the first part of the new file";
    else if (actual && earlier && !actual->empty() && earlier->compare(0, actual->size(), *actual) == 0)
        what += ": the first part of the earlier file";
    return ::testing::AssertionFailure() << what << "; expected the earlier file (" << Describe(earlier)
                                         << ") or the complete new one (" << complete.size() << " bytes)";
}

}  // namespace Field
