// index.dat when the disk is full: the common documents folder on a 64 KB
// tmpfs mounted as Wine drive Q: (needs root), and the stand-in under a
// file-size limit (RLIMIT_FSIZE, SIGXFSZ ignored), which needs no root. A
// write that cannot finish leaves an earlier index.dat as it was, and no
// file at all where there was none.
#include "CommonDocumentsRedirect.h"
#include "FieldSupport.h"
#include "Files.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "UnixShell.h"
#include "Wine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Field::Describe;
using Field::IndexBytes;
using Field::LongPath;
using TestSupport::ReadFileBytes;
using TestSupport::ShellQuote;

// The cases the full disk is tried with. An earlier file of one page gives
// back less room than the new one needs when it is emptied in place; one as
// long as the new file gives back just enough, so only a write that keeps
// the earlier file until the new one is whole runs out of room there too.
struct FullDiskCase {
    const char* name;
    std::optional<std::string> earlier;
    std::string materialPath;
};

std::vector<FullDiskCase> FullDiskCases()
{
    return {
        {"no earlier file", std::nullopt, LongPath(6003, 'n')},
        {"an earlier file of one page", IndexBytes("D:\\Earlier"), LongPath(6003, 'n')},
        {"an earlier file with a 6,003-byte path", IndexBytes(LongPath(6003, 'e')), LongPath(6003, 'n')},
    };
}

// The prefix folder on the Unix side (the parent of dosdevices), or "".
std::string UnixPrefix()
{
    std::string drive = TestSupport::UnixPath("C:\\").value_or("");
    const std::string tail = "/dosdevices/c:/";
    if (drive.size() <= tail.size() || drive.compare(drive.size() - tail.size(), tail.size(), tail) != 0)
        return "";
    return drive.substr(0, drive.size() - tail.size());
}

// A 64 KB tmpfs mounted beside the prefix and mapped as drive Q:, for the
// life of the object. One left mounted by a crashed run is removed first.
class TinyDrive {
public:
    TinyDrive()
    {
        const std::string prefix = UnixPrefix();
        if (prefix.empty()) {
            error_ = "the prefix has no Unix path";
            return;
        }
        mountPoint_ = prefix + "/field-tiny-drive";
        link_ = prefix + "/dosdevices/q:";
        Remove();
        const TestSupport::ShellRun run = TestSupport::RunShell(
            "set -e\n"
            "if [ -e " + ShellQuote(link_) + " ] || [ -L " + ShellQuote(link_) + " ]; then\n"
            "  echo 'drive Q: is taken'; exit 1\n"
            "fi\n"
            "mkdir -p " + ShellQuote(mountPoint_) + "\n"
            "mount -t tmpfs -o size=64k,mode=0755 field-tiny-drive " + ShellQuote(mountPoint_) + "\n"
            "ln -s " + ShellQuote(mountPoint_) + " " + ShellQuote(link_) + "\n");
        if (run.exitCode != 0)
            error_ = "cannot mount the tiny drive (exit " + std::to_string(run.exitCode) + "): " + run.output;
    }
    ~TinyDrive()
    {
        if (!mountPoint_.empty()) {
            Remove();
            EXPECT_FALSE(Field::Exists("Q:\\")) << "drive Q: stays mapped";
        }
    }
    TinyDrive(const TinyDrive&) = delete;
    TinyDrive& operator=(const TinyDrive&) = delete;

    const std::string& Error() const { return error_; }

private:
    void Remove()
    {
        // Only our own mapping of Q: is removed.
        const TestSupport::ShellRun run = TestSupport::RunShell(
            "if [ \"$(readlink " + ShellQuote(link_) + ")\" = " + ShellQuote(mountPoint_) + " ]; then rm -f " +
            ShellQuote(link_) + "; fi\n"
            "if mountpoint -q " + ShellQuote(mountPoint_) + "; then umount " + ShellQuote(mountPoint_) + "; fi\n"
            "if [ -d " + ShellQuote(mountPoint_) + " ]; then rmdir " + ShellQuote(mountPoint_) + "; fi\n"
            "! mountpoint -q " + ShellQuote(mountPoint_) + "\n");
        EXPECT_EQ(run.exitCode, 0) << "removing the tiny drive: " << run.output;
    }

    std::string mountPoint_;
    std::string link_;
    std::string error_;
};

// Writes `file` until the drive refuses more, down to the last byte.
::testing::AssertionResult FillDrive(const std::string& file)
{
    const HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::testing::AssertionFailure() << "cannot create " << file << ": " << GetLastError();
    const std::string block(4096, 'f');
    DWORD written = 0;
    unsigned long long total = 0;
    for (DWORD size = 4096; size > 0; size /= 2)
        while (WriteFile(handle, block.data(), size, &written, nullptr) && written == size)
            total += written;
    CloseHandle(handle);
    // The drive is full when not even a byte of a new file fits.
    const std::string probe = file + ".probe";
    const HANDLE extra = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    bool roomLeft = false;
    if (extra != INVALID_HANDLE_VALUE) {
        roomLeft = WriteFile(extra, "x", 1, &written, nullptr) && written == 1 && FlushFileBuffers(extra);
        CloseHandle(extra);
        DeleteFileA(probe.c_str());
    }
    if (roomLeft || total == 0)
        return ::testing::AssertionFailure() << "the drive is not full after " << total << " bytes";
    return ::testing::AssertionSuccess();
}

class DiskFull : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_UNLESS_WINE("a tmpfs mounted by /bin/sh as drive Q:, the documents folder moved there");
        Field::RepairLeftoverRedirects();
        if (!TestSupport::UnixUserIsRoot())
            GTEST_SKIP() << "mounting a tmpfs needs root; the file-size limit cases below cover a full disk "
                            "without it";
        drive_.emplace();
        ASSERT_EQ(drive_->Error(), "");
        ASSERT_TRUE(Field::Exists("Q:\\")) << "drive Q: is not mapped";
    }
    void TearDown() override
    {
        Clean();
        drive_.reset();
    }
    static void Clean()
    {
        DeleteFileA(kFiller);
        for (const char* folder : {"Q:\\docs\\App", "Q:\\App"})
            Field::RemoveFolder(folder);
        RemoveDirectoryA("Q:\\docs");
    }

    static constexpr const char* kFiller = "Q:\\filler";
    std::optional<TinyDrive> drive_;
};

TEST_F(DiskFull, LeavesTheEarlierFileOrNone)
{
    for (const FullDiskCase& c : FullDiskCases()) {
        SCOPED_TRACE(c.name);
        Clean();
        const std::string folder = "Q:\\docs\\App";
        const std::string file = folder + "\\index.dat";
        ASSERT_TRUE(CreateDirectoryA("Q:\\docs", nullptr));
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        if (c.earlier) {
            ASSERT_TRUE(TestSupport::WriteFileBytes(file, *c.earlier));
        }
        TestSupport::CommonDocumentsRedirect documents(L"Q:\\docs");
        ASSERT_EQ(TestSupport::CommonDocumentsFolder(), std::string("Q:\\docs"));
        ASSERT_TRUE(FillDrive(kFiller));

        Field::StandIn standIn{"setup.exe path=" + c.materialPath, "App"};
        const TestSupport::ProgramRun run = standIn.Run("disk-full");
        EXPECT_TRUE(Field::Handed(run, folder)) << run.output;
        const std::optional<std::string> after = ReadFileBytes(file);
        EXPECT_TRUE(Field::EarlierOrComplete(after, c.earlier, IndexBytes(c.materialPath)));
        // No room for the new file: the earlier one stands, byte for byte.
        EXPECT_TRUE(after == c.earlier) << "index.dat is " << Describe(after) << ", was " << Describe(c.earlier);
        EXPECT_EQ(Field::TemporaryFiles(folder), std::vector<std::string>{});
    }
}

TEST_F(DiskFull, DriveRootAsDocumentsFolderGivesOneBackslash)
{
    TestSupport::CommonDocumentsRedirect documents(L"Q:\\");
    ASSERT_EQ(TestSupport::CommonDocumentsFolder(), std::string("Q:\\"));
    Field::StandIn standIn{"setup.exe path=D:\\Material", "App"};
    const TestSupport::ProgramRun run = standIn.Run("drive-root");
    EXPECT_TRUE(Field::Handed(run, "Q:\\App")) << run.output;
    EXPECT_EQ(ReadFileBytes("Q:\\App\\index.dat"), IndexBytes("D:\\Material"));
    EXPECT_EQ(Field::FolderEntries("Q:\\"), std::vector<std::string>{"App"});
}

// The stand-in's process may write files of `limit` bytes at most; a write
// past that fails (EFBIG) instead of killing it. The documents folder stays
// the prefix's own.
class FileSizeLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_UNLESS_WINE("the stand-in started by /bin/sh under prlimit");
        Field::RepairLeftoverRedirects();
        documents_ = TestSupport::CommonDocumentsFolder().value_or("");
        ASSERT_NE(documents_, "");
        folder_ = documents_ + "\\field-file-size-limit";
        Field::RemoveFolder(folder_);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        Field::RemoveFolder(folder_);
        Field::StandIn::RemoveFiles("file-size-limit");
    }

    TestSupport::ShellRun RunLimited(const Field::StandIn& standIn, unsigned limit) const
    {
        const std::string commandFile = TestSupport::ProgramFolder() + "field-file-size-limit-command-line.txt";
        EXPECT_TRUE(TestSupport::WriteFileBytes(commandFile, standIn.commandLine));
        const std::string host =
            TestSupport::UnixPath(TestSupport::ProgramFolder() + "installer-host.exe").value_or("");
        // The report goes through a pipe, which the limit does not bind.
        return TestSupport::RunShell("trap '' XFSZ\n(prlimit --fsize=" + std::to_string(limit) + " wine " +
                                     ShellQuote(host) + " --var-file " +
                                     ShellQuote("<InstallerCommandLine>=" + commandFile) + " --var " +
                                     ShellQuote("<AppNameForDLL>=" + standIn.appName) +
                                     " AdvancedEntry 2>&1; echo \"stand-in exit: $?\") | cat");
    }

    std::string documents_;
    std::string folder_;
};

TEST_F(FileSizeLimit, LeavesTheEarlierFileOrNone)
{
    const unsigned limit = 4096;
    for (const FullDiskCase& c : FullDiskCases()) {
        SCOPED_TRACE(c.name);
        Field::RemoveFolder(folder_);
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        const std::string file = folder_ + "\\index.dat";
        if (c.earlier) {
            ASSERT_TRUE(TestSupport::WriteFileBytes(file, *c.earlier));
        }
        Field::StandIn standIn{"setup.exe path=" + c.materialPath, "field-file-size-limit"};
        ASSERT_GT(IndexBytes(c.materialPath).size(), limit);
        const TestSupport::ShellRun run = RunLimited(standIn, limit);
        ASSERT_NE(run.output.find("result: 1"), std::string::npos) << run.output;
        ASSERT_NE(run.output.find("stand-in exit: 0"), std::string::npos) << run.output;
        const std::optional<std::string> after = ReadFileBytes(file);
        EXPECT_TRUE(Field::EarlierOrComplete(after, c.earlier, IndexBytes(c.materialPath)));
        EXPECT_TRUE(after == c.earlier) << "index.dat is " << Describe(after) << ", was " << Describe(c.earlier);
        EXPECT_EQ(Field::TemporaryFiles(folder_), std::vector<std::string>{});
    }
}

TEST_F(FileSizeLimit, AFileWithinTheLimitIsWritten)
{
    // The limit itself lets a short file through, so the cases above fail
    // for the length alone.
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    const TestSupport::ShellRun run = RunLimited({"setup.exe path=D:\\Short", "field-file-size-limit"}, 4096);
    ASSERT_NE(run.output.find("stand-in exit: 0"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFileBytes(folder_ + "\\index.dat"), IndexBytes("D:\\Short"));
}

}  // namespace
