// Two installers at once on one data folder, each with its own material
// path, while a third program reads index.dat over and over: after every
// round index.dat is one of the two complete files, and no read sees an
// empty, partial or mixed file.
#include "FieldSupport.h"
#include "Files.h"
#include "RunProgram.h"
#include "ShellFolders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Field::Describe;
using Field::IndexBytes;

constexpr int kRounds = 150;
constexpr auto kTimeCap = std::chrono::seconds(40);

// Replaces `file` with `bytes` the way a reader never sees half of: a
// temporary file renamed over it. A reader holding the file open blocks the
// rename for a moment, as on Windows, so it is tried again.
::testing::AssertionResult ReplaceWhole(const std::string& file, const std::string& bytes)
{
    const std::string temporary = file + ".field-reset";
    if (!TestSupport::WriteFileBytes(temporary, bytes))
        return ::testing::AssertionFailure() << "cannot write " << temporary;
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (MoveFileExA(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING))
            return ::testing::AssertionSuccess();
        Sleep(1);
    }
    DeleteFileA(temporary.c_str());
    return ::testing::AssertionFailure() << "cannot replace " << file << ": " << GetLastError();
}

// Reads `file` whole, over and over, until told to stop, and sorts what it
// saw. A read that cannot open the file because a replace holds it (sharing
// violation, access denied) is no fault: the reader tries again, as an
// application would. A file that is missing is one, since index.dat exists
// the whole time and a replace must never take it away.
class Reader {
public:
    Reader(std::string file, std::vector<std::string> whole) : file_(std::move(file)), whole_(std::move(whole))
    {
        thread_ = std::thread([this] { Loop(); });
    }
    ~Reader() { Stop(); }

    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    long Whole() const { return whole_reads_; }
    long Blocked() const { return blocked_; }
    long Faults() const { return faults_; }
    std::string Report() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (const auto& seen : seen_)
            text += "\n  " + std::to_string(seen.second) + " x " + seen.first;
        return text;
    }

private:
    void Loop()
    {
        while (!stop_) {
            ReadOnce();
            Sleep(1);
        }
    }

    void ReadOnce()
    {
        const HANDLE handle = CreateFileA(file_.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
                ++blocked_;
                return;
            }
            Fault("open failed with error " + std::to_string(error));
            return;
        }
        std::string bytes;
        char buffer[4096];
        DWORD got = 0;
        bool readFailed = false;
        while (!(readFailed = !ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) && got > 0)
            bytes.append(buffer, got);
        CloseHandle(handle);
        if (readFailed) {
            Fault("read failed with error " + std::to_string(GetLastError()));
            return;
        }
        for (const std::string& whole : whole_)
            if (bytes == whole) {
                ++whole_reads_;
                return;
            }
        Fault(Describe(bytes));
    }

    void Fault(const std::string& what)
    {
        ++faults_;
        std::lock_guard<std::mutex> lock(mutex_);
        if (seen_.size() < 20 || seen_.count(what))
            ++seen_[what];
    }

    const std::string file_;
    const std::vector<std::string> whole_;
    std::atomic<bool> stop_{false};
    std::atomic<long> whole_reads_{0};
    std::atomic<long> blocked_{0};
    std::atomic<long> faults_{0};
    mutable std::mutex mutex_;
    std::map<std::string, long> seen_;
    std::thread thread_;
};

class TwoWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        Field::RepairLeftoverRedirects();
        const std::optional<std::string> documents = TestSupport::CommonDocumentsFolder();
        ASSERT_TRUE(documents);
        folder_ = *documents + "\\field-two-writers";
        Field::RemoveFolder(folder_);
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    }
    void TearDown() override
    {
        Field::RemoveFolder(folder_);
        for (const char* tag : {"two-writers-a", "two-writers-b"})
            Field::StandIn::RemoveFiles(tag);
    }

    std::string folder_;
};

TEST_F(TwoWriters, EveryRoundEndsWithOneCompleteFileAndNoReadSeesAPart)
{
    // Paths of different lengths, so that one written over the other shows.
    const std::string pathA = Field::LongPath(3000, 'a');
    const std::string pathB = Field::LongPath(2000, 'b');
    const std::string fileA = IndexBytes(pathA);
    const std::string fileB = IndexBytes(pathB);
    const std::string earlier = IndexBytes("D:\\Earlier");
    const std::string file = folder_ + "\\index.dat";
    ASSERT_TRUE(TestSupport::WriteFileBytes(file, earlier));
    const std::string lineA =
        Field::StandIn{"setup.exe path=" + pathA, "field-two-writers"}.ProgramLine("two-writers-a");
    const std::string lineB =
        Field::StandIn{"setup.exe path=" + pathB, "field-two-writers"}.ProgramLine("two-writers-b");

    Reader reader(file, {earlier, fileA, fileB});
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    int faultyRounds = 0;
    for (; rounds < kRounds && std::chrono::steady_clock::now() - start < kTimeCap; ++rounds) {
        // Each round starts from the earlier file, so that a round in which
        // neither installer wrote shows too.
        ASSERT_TRUE(ReplaceWhole(file, earlier));
        TestSupport::ProgramRun runA, runB;
        std::thread writerA([&] { runA = TestSupport::RunProgram(lineA); });
        std::thread writerB([&] { runB = TestSupport::RunProgram(lineB); });
        writerA.join();
        writerB.join();
        ASSERT_NE(runA.output.find("result: 1"), std::string::npos) << runA.output;
        ASSERT_NE(runB.output.find("result: 1"), std::string::npos) << runB.output;
        const std::optional<std::string> after = TestSupport::ReadFileBytes(file);
        const bool whole = after == fileA || after == fileB;
        const std::vector<std::string> temporary = Field::TemporaryFiles(folder_);
        if (!whole || !temporary.empty()) {
            ++faultyRounds;
            ADD_FAILURE() << "round " << rounds << ": index.dat is " << Describe(after) << ", "
                          << temporary.size() << " temporary files left";
            if (faultyRounds >= 5)
                break;
        }
    }
    reader.Stop();
    std::cout << rounds << " rounds, " << faultyRounds << " faulty; reads: " << reader.Whole() << " whole, "
              << reader.Blocked() << " blocked by a replace, " << reader.Faults() << " faulty" << std::endl;
    EXPECT_EQ(reader.Faults(), 0) << "what the reader saw:" << reader.Report();
    EXPECT_GT(reader.Whole(), 0) << "the reader never read the file";
    EXPECT_EQ(faultyRounds, 0);
}

}  // namespace
