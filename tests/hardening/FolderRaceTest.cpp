// A local user races the install and the uninstall steps on the folders
// they make and remove: one level of the data folder's name is exchanged
// with a link to a folder outside (renameat2(RENAME_EXCHANGE) in a tight
// loop on the Unix side, so that Wine sees the level and the link trade
// names) while the core's Configure and RemoveConfiguration, linked into
// this test, run call after call. The levels raced:
//  - the data folder of "race-Vendor\App" (the last level),
//  - "race-Vendor" of "race-Vendor\App<n>" (an inner level, a new App<n>
//    made or removed below it by each call),
//  - the data folder "race-App", the documents folder's own child.
// The link's target holds victims named as the call's own files are:
// index.dat, a temporary the test plants in the real folder too
// (index.dat.race-1.tmp), one only the victim has (index.dat.victim-1.tmp),
// and empty folders named like the last level. Each call is counted as
// inside (it made, wrote or deleted what it should in the real folder,
// wherever that stands), outside (anything changed in the victim folder) or
// nothing. Outside must stay 0.
//
// Two ways outside belong to Wine, not to the core, and are counted apart:
// wineserver carries out a rename by handle as rename(2) of two Unix paths,
// and a delete by handle as stat(2) of the file's Unix path (the same file?)
// and then unlink(2) or rmdir(2) of that path, when its last handle closes.
// Those paths pass through the raced level's name, so an exchange between
// the two calls moves the call's finished index.dat over the victim's, or
// deletes the victim's entry of the very name the call deleted (the real one
// then stays). Windows renames and deletes the file objects and looks no
// name up again. Their marks: the victim's index.dat holds exactly what the
// call wrote; or the victim lost only entries of the names the call deleted
// and the real folder still has them.
//
// On Windows the same end states need no race: the user turns a level into
// a junction or mount point in place while the installer holds the one
// above, or points an object-manager link at another folder. Every step here
// goes through the held level's handle and refuses a level listed as a
// reparse point, so they end as tested here.
#include "Configuration.h"
#include "FolderRelative.h"
#include "ScopedHandle.h"

#include "CoreAppName.h"
#include "Files.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "UnixShell.h"
#include "WideNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using AdvancedEntrySilent::ScopedHandle;
using AdvancedEntrySilent::WideView;
using TestSupport::ShellQuote;
using TestSupport::Tree;

constexpr const char* kVictim = "C:\\race-victim";
constexpr const char* kStop = "C:\\race-swap-stop";
constexpr int kCalls = 300;
const char kVictimBytes[] = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Victim\r\n";
const char kPlanted[] = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Planted\r\n";
const wchar_t kPlantedTemporary[] = L"index.dat.race-1.tmp";

// Which level trades names with the link.
struct Placement {
    const char* Label;
    const char* Exchanged;  // the raced level, below the documents folder
    bool Inner;             // the raced level is above the data folder, App<n> below it
};
void PrintTo(const Placement& placement, std::ostream* out)
{
    *out << placement.Label;
}
const Placement kPlacements[] = {
    {"DataFolder", "race-Vendor\\App", false},
    {"InnerLevel", "race-Vendor", true},
    {"DocumentsChild", "race-App", false},
};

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

std::wstring Wide(const std::string& text)
{
    return TestSupport::Widen(text);
}

std::string IndexBytes(const std::string& materialPath)
{
    return "CLIENTMODE\t1\r\nMATERIALPATH\t" + materialPath + "\r\n";
}

// Creates or replaces `name` in the folder `folder` holds with `bytes`.
bool PlantFile(HANDLE folder, WideView name, const std::string& bytes)
{
    HANDLE opened = nullptr;
    if (AdvancedEntrySilent::OpenInFolder(folder, name, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OVERWRITE_IF,
                                          FILE_NON_DIRECTORY_FILE, opened) != ERROR_SUCCESS)
        return false;
    const ScopedHandle file(opened);
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// The bytes of `name` in the folder `folder` holds, or nullopt.
std::optional<std::string> ReadIn(HANDLE folder, WideView name)
{
    HANDLE opened = nullptr;
    if (AdvancedEntrySilent::OpenInFolder(folder, name, GENERIC_READ, 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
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

// Whether `name` stands in the folder `folder` holds.
bool StandsIn(HANDLE folder, WideView name)
{
    HANDLE opened = nullptr;
    if (AdvancedEntrySilent::OpenInFolder(folder, name, FILE_READ_ATTRIBUTES, 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, 0,
                                          opened) != ERROR_SUCCESS)
        return false;
    CloseHandle(opened);
    return true;
}

// Whether `after` is `before` less one or more entries, each of them one of
// `names`, and nothing else changed.
bool OnlyLost(const Tree& before, const Tree& after, const std::vector<std::wstring>& names)
{
    if (after.size() >= before.size())
        return false;
    for (const auto& entry : before) {
        const auto now = after.find(entry.first);
        if (now == after.end()) {
            if (std::find(names.begin(), names.end(), entry.first) == names.end())
                return false;
        } else if (now->second != entry.second) {
            return false;
        }
    }
    for (const auto& entry : after)
        if (before.count(entry.first) == 0)
            return false;
    return true;
}

class FolderRace : public ::testing::TestWithParam<Placement> {
protected:
    void SetUp() override
    {
        if (!TestSupport::UnixPath("C:\\"))
            GTEST_SKIP() << "needs Wine: the names are exchanged on the Unix side";
        if (TestSupport::RunShell("command -v python3").exitCode != 0)
            GTEST_SKIP() << "needs python3 for renameat2";
        documents_ = TestSupport::CommonDocumentsFolder().value_or("?");
        Clean();
        ASSERT_TRUE(CreateDirectoryA((documents_ + "\\race-Vendor").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(Real().c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        // The raced level keeps a file of its own: it is never removed, so
        // the names can trade till the end.
        ASSERT_TRUE(TestSupport::WriteFileBytes(Real() + "\\keep.txt", "keep"));
        ASSERT_TRUE(CreateDirectoryA(kVictim, nullptr));
        ASSERT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\keep.txt", "victim"));
        const TestSupport::ShellRun link = TestSupport::RunShell("ln -s " + Unix(kVictim) + " " + Unix(Link()));
        ASSERT_EQ(link.exitCode, 0) << link.output;
        ASSERT_TRUE(TestSupport::WriteFileBytes(Script(), kSwapper));
        // The test's own view of the real level, whatever its name becomes.
        real_.Reset(CreateFileA(Real().c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(real_.Valid());
    }
    void TearDown() override
    {
        StopSwapping();
        real_.Close();
        if (!documents_.empty() && !IsSkipped())
            Clean();
    }
    void Clean()
    {
        const std::string link = Unix(Link());
        const TestSupport::ShellRun run = TestSupport::RunShell(
            "for p in " + link + " " + Unix(Real()) + "; do if [ -L \"$p\" ]; then rm \"$p\"; fi; done\nrm -rf " +
            Unix(documents_ + "\\race-Vendor") + " " + Unix(documents_ + "\\race-App") + " " + link + " " +
            Unix(kVictim) + " " + Unix(kStop) + " " + Unix(std::string(kStop) + ".count") + " " + Unix(Script()));
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }

    static std::string Unix(const std::string& windowsPath)
    {
        const std::size_t slash = windowsPath.find_last_of('\\');
        const std::optional<std::string> folder = TestSupport::UnixPath(windowsPath.substr(0, slash + 1));
        return ShellQuote(folder.value_or("/nonexistent/") + windowsPath.substr(slash + 1));
    }
    std::string Real() const { return documents_ + "\\" + GetParam().Exchanged; }
    std::string Link() const { return Real() + "-link"; }
    static std::string Script() { return TestSupport::ProgramFolder() + "race-swapper.py"; }
    static Tree Victim() { return TestSupport::ListTree(TestSupport::Widen(kVictim)); }
    static std::wstring VictimPath(const std::wstring& relative) { return TestSupport::Widen(kVictim) + L"\\" + relative; }

    // The application name of call `n`, and its last level in the raced one
    // (empty when the raced level is the data folder).
    std::string AppName(int n) const { return GetParam().Inner ? "race-Vendor\\App" + std::to_string(n) : GetParam().Exchanged; }
    std::wstring Below(int n) const { return GetParam().Inner ? Wide("App" + std::to_string(n)) : std::wstring(); }

    void StartSwapping()
    {
        const TestSupport::ShellRun run = TestSupport::RunShell("python3 " + Unix(Script()) + " " + Unix(Real()) + " " +
                                                                Unix(Link()) + " " + Unix(kStop) + " >/dev/null 2>&1 &");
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

    struct Counts {
        int inside = 0;
        int outside = 0;
        int nothing = 0;
        int byWine = 0;
        std::map<std::string, int> words;  // the calls' outcomes
    };
    // Sorts a call into the counts: `victimBefore` against the victim now,
    // `byWine` whether the change is one of Wine's marks, `inside` whether
    // the call did its work in the real folder.
    void Count(int n, Tree& victimBefore, bool byWine, bool inside, Counts& counts)
    {
        const Tree victim = Victim();
        if (victim == victimBefore) {
            ++(inside ? counts.inside : counts.nothing);
        } else if (byWine) {
            ++counts.byWine;
        } else {
            ++counts.outside;
            ADD_FAILURE() << "call " << n << " changed the victim folder:\n" << TestSupport::TreeChanges(victimBefore, victim);
            victimBefore = victim;
        }
    }
    void Print(const char* step, long exchanges, const Counts& counts) const
    {
        std::cout << GetParam().Label << ": " << kCalls << " " << step << " calls during " << exchanges
                  << " exchanges: " << counts.inside << " inside, " << counts.outside << " outside, " << counts.nothing
                  << " nothing, " << counts.byWine << " outside by wineserver's path-based rename or delete;";
        for (const auto& word : counts.words)
            std::cout << " " << word.first << " " << word.second;
        std::cout << "\n";
    }

    std::string documents_;
    ScopedHandle real_;
    bool swapping_ = false;
};

TEST_P(FolderRace, ConfigureMakesAndWritesNothingOutside)
{
    // The victim mirrors the raced level; below an inner level it has no
    // App<n>, so that anything made or written there shows.
    ASSERT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\index.dat", kVictimBytes));
    Tree victimBefore = Victim();
    Counts counts;
    StartSwapping();
    for (int n = 0; n < kCalls; ++n) {
        const std::string material = "D:\\Attack" + std::to_string(n);
        AdvancedEntrySilent::HandedFolder handed;
        const AdvancedEntrySilent::Verdict verdict = AdvancedEntrySilent::Configure(
            TestSupport::CoreAppName(Wide(AppName(n))),
            AdvancedEntrySilent::PathOptionFromAnsi("setup.exe path=" + material), handed);
        bool inside = false;
        if (GetParam().Inner) {
            HANDLE opened = nullptr;
            if (AdvancedEntrySilent::OpenInFolder(real_.Get(), Below(n), FILE_LIST_DIRECTORY,
                                                  0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                                                  FILE_DIRECTORY_FILE, opened) == ERROR_SUCCESS) {
                const ScopedHandle made(opened);
                inside = true;  // made, and written into when the call says so
                // Under Wine a call was seen to end in write-failed with its
                // index.dat in place (its rename runs on paths); the other
                // way round would be a failure reported as success.
                if (verdict.Outcome == AdvancedEntrySilent::Outcome::Written) {
                    EXPECT_EQ(ReadIn(made.Get(), L"index.dat"), IndexBytes(material));
                }
            }
        } else {
            inside = ReadIn(real_.Get(), L"index.dat") == IndexBytes(material);
        }
        Tree renamed = victimBefore;
        renamed[L"index.dat"] = IndexBytes(material);
        const bool byWine = !GetParam().Inner && Victim() == renamed;
        ++counts.words[AdvancedEntrySilent::OutcomeWord(verdict.Outcome)];
        Count(n, victimBefore, byWine, inside, counts);
        if (byWine) {
            ASSERT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\index.dat", kVictimBytes));
        }
    }
    const long exchanges = StopSwapping();
    Print("Configure", exchanges, counts);
    EXPECT_EQ(counts.outside, 0);
    EXPECT_GT(exchanges, kCalls) << "the level was hardly swapped";
    EXPECT_GT(counts.inside, 0) << "no call got through: the race shows nothing";
    EXPECT_GT(counts.nothing, 0) << "no call was stopped: the race shows nothing";
}

TEST_P(FolderRace, RemoveConfigurationDeletesNothingOutside)
{
    // Victims named as what each call deletes (below an inner level, empty
    // folders App0 .. App<kNames - 1>, whose names the calls take in turn),
    // and one name only the victim has.
    constexpr int kNames = 10;
    const bool inner = GetParam().Inner;
    if (inner) {
        for (int k = 0; k < kNames; ++k)
            ASSERT_TRUE(CreateDirectoryW(VictimPath(L"App" + std::to_wstring(k)).c_str(), nullptr));
    } else {
        ASSERT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\index.dat", kVictimBytes));
        ASSERT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\index.dat.race-1.tmp", kVictimBytes));
    }
    ASSERT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\index.dat.victim-1.tmp", kVictimBytes));
    Tree victimBefore = Victim();
    Counts counts;
    StartSwapping();
    for (int n = 0; n < kCalls; ++n) {
        // What an install left: index.dat and a temporary, in App<k> below
        // the raced level (made, or kept by an earlier call), or in the raced
        // data folder itself.
        const int k = n % kNames;
        const std::wstring below = inner ? L"App" + std::to_wstring(k) : std::wstring();
        ScopedHandle made;
        HANDLE folder = real_.Get();
        if (inner) {
            HANDLE opened = nullptr;
            ASSERT_EQ(AdvancedEntrySilent::OpenInFolder(real_.Get(), Wide(TestSupport::Utf8(below)), FILE_LIST_DIRECTORY | FILE_ADD_FILE, 0,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                        FILE_OPEN_IF, FILE_DIRECTORY_FILE, opened),
                      static_cast<DWORD>(ERROR_SUCCESS));
            made.Reset(opened);
            folder = made.Get();
        }
        ASSERT_TRUE(PlantFile(folder, L"index.dat", kPlanted));
        ASSERT_TRUE(PlantFile(folder, kPlantedTemporary, kPlanted));
        made.Close();  // while held, App<k> could not go

        const std::string appName = inner ? "race-Vendor\\App" + std::to_string(k) : GetParam().Exchanged;
        const AdvancedEntrySilent::Verdict verdict =
            AdvancedEntrySilent::RemoveConfiguration(TestSupport::CoreAppName(Wide(appName)));
        ++counts.words[AdvancedEntrySilent::OutcomeWord(verdict.Outcome)];

        // What the call deleted in the real folder, and what of it still
        // stands there (whose victims Wine's path-based delete may take).
        bool inside = false;
        std::vector<std::wstring> standing;
        if (inner) {
            HANDLE opened = nullptr;
            if (AdvancedEntrySilent::OpenInFolder(real_.Get(), Wide(TestSupport::Utf8(below)), FILE_LIST_DIRECTORY, 0,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                                                  FILE_DIRECTORY_FILE, opened) == ERROR_SUCCESS) {
                made.Reset(opened);
                standing.push_back(below);
                EXPECT_NE(verdict.Outcome, AdvancedEntrySilent::Outcome::Removed) << "said removed, but App" << k << " stands";
            } else {
                inside = true;
            }
        }
        if (!inner || made.Valid()) {
            const HANDLE left = inner ? made.Get() : real_.Get();
            for (const wchar_t* name : {L"index.dat", kPlantedTemporary}) {
                if (StandsIn(left, name))
                    standing.push_back(name);
                else
                    inside = true;
            }
        }
        made.Close();
        // Below an inner level the victim's App<k> folders hold no files.
        const bool byWine = OnlyLost(victimBefore, Victim(), standing);
        Count(n, victimBefore, byWine, inside, counts);
        if (byWine) {
            // Put the victims back for the next call.
            if (inner) {
                ASSERT_TRUE(CreateDirectoryW(VictimPath(below).c_str(), nullptr));
            } else {
                for (const char* name : {"index.dat", "index.dat.race-1.tmp"}) {
                    ASSERT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\" + name, kVictimBytes));
                }
            }
        }
    }
    const long exchanges = StopSwapping();
    Print("RemoveConfiguration", exchanges, counts);
    EXPECT_EQ(counts.outside, 0);
    EXPECT_GT(exchanges, kCalls) << "the level was hardly swapped";
    EXPECT_GT(counts.inside, 0) << "no call got through: the race shows nothing";
    EXPECT_GT(counts.nothing, 0) << "no call was stopped: the race shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Levels, FolderRace, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& placement) {
                             return std::string(placement.param.Label);
                         });

}  // namespace
