// A local user races the installer: the empty data folder that the user
// made beforehand is exchanged with a link to a folder outside
// (renameat2(RENAME_EXCHANGE) in a tight loop on the Unix side, so that Wine
// sees the folder and the link trade names) while the real DLL runs call
// after call in this process, some of them waiting for an index.dat that
// the test holds open. Each call is counted as written inside (the real
// folder, wherever it stands), outside (anything changed in the victim
// folder) or nothing. Outside must stay 0.
//
// One way outside belongs to Wine, not to the plug-in, and is counted
// apart: wineserver carries out a rename by handle as rename(2) on two Unix
// paths that both pass through the folder's name, so an exchange between
// the kernel's two lookups moves the finished file, made inside the held
// folder, over the victim's index.dat (a plain rename(2) of two such paths
// in a Python loop does the same). Windows renames by the file objects and
// looks no name up again.
//
// On Windows the same end state needs no race: the user turns the empty
// folder into a mount point in place while the installer holds it open, or
// points an object-manager link at another folder. What the plug-in does
// after its check goes through the held folder's handle, so both end as
// tested here.
#include "FolderRelative.h"
#include "HostFunctionTable.h"
#include "ScopedHandle.h"

#include "Files.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "UnixShell.h"
#include "WideNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

using AdvancedEntrySilent::ScopedHandle;
using TestSupport::ShellQuote;

typedef int(__cdecl* AdvancedEntryFn)(HostFunctionTable*);

constexpr const char* kApp = "hardening-SwapApp";
constexpr const char* kLink = "hardening-SwapLink";
constexpr const char* kVictim = "C:\\hardening-victim";
constexpr const char* kStop = "C:\\hardening-swap-stop";
const char kVictimIndex[] = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Victim\r\n";

std::string g_commandLine;

const char* __stdcall GetHostVariable(const char* name)
{
    if (std::strcmp(name, "<InstallerCommandLine>") == 0)
        return g_commandLine.c_str();
    if (std::strcmp(name, "<AppNameForDLL>") == 0)
        return kApp;
    return nullptr;
}

void __stdcall PassDataFolder(const char*) {}

std::string IndexBytes(const std::string& materialPath)
{
    return "CLIENTMODE\t1\r\nMATERIALPATH\t" + materialPath + "\r\n";
}

// Exchanges two names until a stop file appears, then puts them back as
// they were and writes how many exchanges it made beside the stop file.
const char kSwapper[] = R"(import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
a, b, stop = [p.encode() for p in sys.argv[1:4]]
AT_FDCWD, RENAME_EXCHANGE = -100, 2
n = 0
while not os.path.exists(stop):
    if libc.renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) != 0:
        sys.exit("renameat2: errno %d" % ctypes.get_errno())
    n += 1
if n % 2:
    libc.renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE)
    n += 1
with open(stop + b".count", "w") as f:
    f.write(str(n))
)";

class SwapRace : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestSupport::UnixPath("C:\\"))
            GTEST_SKIP() << "needs Wine: the names are exchanged on the Unix side";
        if (TestSupport::RunShell("command -v python3").exitCode != 0)
            GTEST_SKIP() << "needs python3 for renameat2";
        documents_ = TestSupport::CommonDocumentsFolder().value_or("?");
        Clean();
        ASSERT_TRUE(CreateDirectoryA(Folder().c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(kVictim, nullptr));
        ASSERT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\index.dat", kVictimIndex));
        const TestSupport::ShellRun link =
            TestSupport::RunShell("ln -s " + Unix(kVictim) + " " + Unix(documents_ + "\\" + kLink));
        ASSERT_EQ(link.exitCode, 0) << link.output;
        ASSERT_TRUE(TestSupport::WriteFileBytes(Script(), kSwapper));
        // The test's own view of the real folder, whatever its name becomes.
        real_.Reset(CreateFileA(Folder().c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(real_.Valid());
        plugin_ = LoadLibraryA((TestSupport::ProgramFolder() + "AdvancedEntrySilent.dll").c_str());
        ASSERT_NE(plugin_, nullptr);
        entry_ = reinterpret_cast<AdvancedEntryFn>(reinterpret_cast<void*>(GetProcAddress(plugin_, "AdvancedEntry")));
        ASSERT_NE(entry_, nullptr);
        victimBefore_ = Victim();
    }
    void TearDown() override
    {
        StopSwapping();
        real_.Close();
        if (plugin_)
            FreeLibrary(plugin_);
        if (!documents_.empty())
            Clean();
    }
    void Clean()
    {
        const std::string link = Unix(documents_ + "\\" + kLink);
        const std::string app = Unix(Folder());
        const TestSupport::ShellRun run = TestSupport::RunShell(
            "for p in " + link + " " + app + "; do if [ -L \"$p\" ]; then rm \"$p\"; fi; done\nrm -rf " + app + " " +
            link + " " + Unix(kVictim) + " " + Unix(kStop) + " " + Unix(std::string(kStop) + ".count") + " " +
            Unix(Script()));
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }

    static std::string Unix(const std::string& windowsPath)
    {
        const std::size_t slash = windowsPath.find_last_of('\\');
        const std::optional<std::string> folder = TestSupport::UnixPath(windowsPath.substr(0, slash + 1));
        return ShellQuote(folder.value_or("/nonexistent/") + windowsPath.substr(slash + 1));
    }
    std::string Folder() const { return documents_ + "\\" + kApp; }
    static std::string Script() { return TestSupport::ProgramFolder() + "hardening-swapper.py"; }
    TestSupport::Tree Victim() const { return TestSupport::ListTree(TestSupport::Widen(kVictim)); }

    void StartSwapping()
    {
        const TestSupport::ShellRun run =
            TestSupport::RunShell("python3 " + Unix(Script()) + " " + Unix(Folder()) + " " +
                                  Unix(documents_ + "\\" + kLink) + " " + Unix(kStop) + " >/dev/null 2>&1 &");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        swapping_ = true;
    }
    // The number of exchanges made; -1 when the swapper did not answer.
    long StopSwapping()
    {
        if (!swapping_)
            return 0;
        swapping_ = false;
        EXPECT_TRUE(TestSupport::WriteFileBytes(kStop, "stop"));
        const std::string count = std::string(kStop) + ".count";
        for (int i = 0; i < 1000; ++i) {
            if (const std::optional<std::string> text = TestSupport::ReadFileBytes(count))
                if (!text->empty())
                    return std::stol(*text);
            Sleep(10);
        }
        ADD_FAILURE() << "the swapper did not stop";
        return -1;
    }

    // index.dat of the real folder, read through the test's handle to it.
    std::optional<std::string> RealIndex() const
    {
        HANDLE opened = nullptr;
        if (AdvancedEntrySilent::OpenInFolder(real_.Get(), L"index.dat", GENERIC_READ,
                                              0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                                              FILE_NON_DIRECTORY_FILE, opened) != ERROR_SUCCESS)
            return std::nullopt;
        const ScopedHandle file(opened);
        std::string bytes(4096, '\0');
        DWORD read = 0;
        if (!ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr))
            return std::nullopt;
        bytes.resize(read);
        return bytes;
    }

    struct Counts {
        int inside = 0;
        int outside = 0;
        int nothing = 0;
        int renamedByWine = 0;
    };
    // One call with its own material path, sorted into the counts.
    void Call(int n, Counts& counts)
    {
        const std::string material = "D:\\Attack" + std::to_string(n);
        g_commandLine = "setup.exe path=" + material;
        HostFunctionTable table{};
        table.PassDataFolder = PassDataFolder;
        table.GetHostVariable = GetHostVariable;
        EXPECT_EQ(entry_(&table), 1);
        const TestSupport::Tree victim = Victim();
        if (victim != victimBefore_) {
            TestSupport::Tree renamed = victimBefore_;
            renamed[L"index.dat"] = IndexBytes(material);
            if (victim == renamed) {
                // The complete file, renamed into place by wineserver's
                // rename(2) through the link; put the victim back.
                ++counts.renamedByWine;
                EXPECT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\index.dat", kVictimIndex));
            } else {
                ++counts.outside;
                ADD_FAILURE() << "call " << n << " changed the victim folder:\n"
                              << TestSupport::TreeChanges(victimBefore_, victim);
                victimBefore_ = victim;
            }
        } else if (RealIndex() == IndexBytes(material)) {
            ++counts.inside;
        } else {
            ++counts.nothing;
        }
    }

    std::string documents_;
    ScopedHandle real_;
    HMODULE plugin_ = nullptr;
    AdvancedEntryFn entry_ = nullptr;
    TestSupport::Tree victimBefore_;
    bool swapping_ = false;
};

TEST_F(SwapRace, FolderExchangedWithALinkDuringCallsWritesNothingOutside)
{
    Counts counts;
    StartSwapping();
    for (int n = 0; n < 400; ++n)
        Call(n, counts);
    const long exchanges = StopSwapping();
    std::cout << "400 calls during " << exchanges << " exchanges: " << counts.inside << " inside, " << counts.outside
              << " outside, " << counts.nothing << " nothing, " << counts.renamedByWine
              << " renamed outside by wineserver\n";
    EXPECT_EQ(counts.outside, 0);
    EXPECT_GT(exchanges, 400) << "the folder was hardly swapped";
    EXPECT_GT(counts.inside, 0) << "no call got through: the race shows nothing";
    EXPECT_EQ(counts.inside + counts.outside + counts.nothing + counts.renamedByWine, 400);
}

TEST_F(SwapRace, FolderExchangedWhileAHeldFileIsWaitedForWritesNothingOutside)
{
    Counts counts;
    StartSwapping();
    long held = 0;
    for (int n = 0; n < 4; ++n) {
        // Another program holds the real index.dat (when there is one) for
        // 1.5 s, so the call waits in its retries while the names trade.
        HANDLE opened = nullptr;
        AdvancedEntrySilent::OpenInFolder(real_.Get(), L"index.dat", GENERIC_READ, 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, FILE_NON_DIRECTORY_FILE,
                                          opened);
        ScopedHandle holder(opened);
        held += holder.Valid() ? 1 : 0;
        std::thread release([&holder] {
            Sleep(1500);
            holder.Close();
        });
        Call(1000 + n, counts);
        release.join();
    }
    const long exchanges = StopSwapping();
    std::cout << "4 calls (" << held << " with index.dat held) during " << exchanges
              << " exchanges: " << counts.inside << " inside, " << counts.outside << " outside, " << counts.nothing
              << " nothing, " << counts.renamedByWine << " renamed outside by wineserver\n";
    EXPECT_EQ(counts.outside, 0);
    EXPECT_GT(exchanges, 4);
}

}  // namespace
