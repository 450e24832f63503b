// The installer killed at random moments while the plug-in writes a long
// material path: afterwards index.dat is the earlier file or the complete
// new one. A kill may leave a temporary file behind; later installs do not
// mind them.
#include "FieldSupport.h"
#include "Files.h"
#include "RunProgram.h"
#include "ShellFolders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>

namespace {

using Field::Describe;
using Field::IndexBytes;

constexpr int kKills = 40;
// The longest command line Windows passes, minus what surrounds the value.
constexpr std::size_t kPathLength = 32767 - sizeof "setup.exe path=" + 1;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// What the plug-in has done to the data folder so far, as cheaply as it can
// be asked: the size of index.dat and the folder's last change (a temporary
// file created or renamed changes it).
struct FolderState {
    long long indexSize = -1;
    unsigned long long folderChanged = 0;

    static FolderState Of(const std::string& folder)
    {
        FolderState state;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA((folder + "\\index.dat").c_str(), GetFileExInfoStandard, &data))
            state.indexSize = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        if (GetFileAttributesExA(folder.c_str(), GetFileExInfoStandard, &data))
            state.folderChanged = (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                  data.ftLastWriteTime.dwLowDateTime;
        return state;
    }
    bool operator!=(const FolderState& other) const
    {
        return indexSize != other.indexSize || folderChanged != other.folderChanged;
    }
};

// A running stand-in; its report goes nowhere (it prints the whole path).
class RunningStandIn {
public:
    explicit RunningStandIn(const std::string& commandLine)
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        sink_ = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                            nullptr);
        process_ = TestSupport::StartProgram(commandLine, sink_);
    }
    ~RunningStandIn()
    {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 9);
            WaitForSingleObject(process_.hProcess, INFINITE);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        if (sink_ != INVALID_HANDLE_VALUE)
            CloseHandle(sink_);
    }
    RunningStandIn(const RunningStandIn&) = delete;
    RunningStandIn& operator=(const RunningStandIn&) = delete;

    bool Started() const { return process_.hProcess != nullptr; }
    bool Ended() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }
    // Kills it at once, as the task manager or a power cut would.
    void Kill() const
    {
        TerminateProcess(process_.hProcess, 9);
        WaitForSingleObject(process_.hProcess, INFINITE);
    }
    unsigned long ExitCode() const
    {
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    HANDLE sink_ = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION process_{};
};

class Kills : public ::testing::Test {
protected:
    void SetUp() override
    {
        Field::RepairLeftoverRedirects();
        const std::optional<std::string> documents = TestSupport::CommonDocumentsFolder();
        ASSERT_TRUE(documents);
        folder_ = *documents + "\\field-kills";
        Field::RemoveFolder(folder_);
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    }
    void TearDown() override
    {
        Field::RemoveFolder(folder_);
        Field::StandIn::RemoveFiles("kills");
    }

    // Puts the earlier file back; what earlier kills left stays.
    void Reset() const { ASSERT_TRUE(TestSupport::WriteFileBytes(File(), kEarlier)); }
    std::string File() const { return folder_ + "\\index.dat"; }

    // Waits until the plug-in starts to change the folder; false when the
    // stand-in ended first.
    bool AwaitFirstChange(const RunningStandIn& standIn, const FolderState& before) const
    {
        while (!(FolderState::Of(folder_) != before))
            if (standIn.Ended())
                return false;
        return true;
    }

    static constexpr const char* kEarlier = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Earlier\r\n";
    std::string folder_;
};

TEST_F(Kills, LeaveTheEarlierFileOrTheCompleteNewOne)
{
    const std::string path = Field::LongPath(kPathLength, 'k');
    const std::string complete = IndexBytes(path);
    const std::string line = Field::StandIn{"setup.exe path=" + path, "field-kills"}.ProgramLine("kills");

    // How long the plug-in takes from its first change of the folder to a
    // complete index.dat: the span the kills are spread over.
    double span = 0;
    {
        Reset();
        const FolderState before = FolderState::Of(folder_);
        RunningStandIn standIn(line);
        ASSERT_TRUE(standIn.Started());
        ASSERT_TRUE(AwaitFirstChange(standIn, before)) << "the stand-in ended before the folder changed";
        const LARGE_INTEGER changed = Now();
        const long long size = static_cast<long long>(complete.size());
        while (FolderState::Of(folder_).indexSize != size && !standIn.Ended()) {
        }
        span = Seconds(changed, Now());
        while (!standIn.Ended())
            Sleep(1);
        ASSERT_EQ(standIn.ExitCode(), 0u);
        ASSERT_TRUE(TestSupport::ReadFileBytes(File()) == complete)
            << "a call without a kill left " << Describe(TestSupport::ReadFileBytes(File()));
    }

    const char* seedText = std::getenv("FIELD_KILL_SEED");
    const unsigned seed =
        seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> delay(0.0, span);
    int earlier = 0, whole = 0, faulty = 0, missed = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        Reset();
        const FolderState before = FolderState::Of(folder_);
        const double wait = delay(random);
        RunningStandIn standIn(line);
        ASSERT_TRUE(standIn.Started());
        if (AwaitFirstChange(standIn, before)) {
            const LARGE_INTEGER changed = Now();
            while (Seconds(changed, Now()) < wait) {
            }
        } else {
            ++missed;
        }
        standIn.Kill();
        const std::optional<std::string> after = TestSupport::ReadFileBytes(File());
        if (after == std::string(kEarlier)) {
            ++earlier;
        } else if (after == complete) {
            ++whole;
        } else {
            ++faulty;
            ADD_FAILURE() << "kill " << kill << " after " << wait * 1e3 << " ms: "
                          << Field::EarlierOrComplete(after, std::string(kEarlier), complete).message();
        }
    }
    std::cout << "seed " << seed << " (FIELD_KILL_SEED), write span " << span * 1e3 << " ms; " << kKills
              << " kills: " << earlier << " earlier file, " << whole << " complete new file, " << faulty
              << " faulty, " << Field::TemporaryFiles(folder_).size() << " temporary files left, " << missed
              << " after the stand-in had ended" << std::endl;
    EXPECT_EQ(faulty, 0);

    // The temporary files the kills left do not stop the next install.
    Reset();
    const TestSupport::ProgramRun run = TestSupport::RunProgram(line);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(TestSupport::ReadFileBytes(File()) == complete) << Describe(TestSupport::ReadFileBytes(File()));
}

}  // namespace
