/*
 * Runs the configure, restore and discard calls against real folders, and their registration
 * counterparts against a registry sandbox, and checks what each leaves behind. Configuring keeps
 * the earlier state beside its target: index.dat.rollback.tmp next to index.dat, or a Rollback key
 * below the key that holds DataFolder. Restoring and discarding both use that state up, so
 * whichever comes second answers "no-backup". The calls share no object between them, just the app
 * name or the fixed key, so each finds the state on disk or in the registry. The last tests cover
 * the input side: how action data is cut, how a value becomes a PathOption, and how text is
 * escaped for the log.
 */
#include "ActionData.h"
#include "Configuration.h"
#include "ConfigurationBackup.h"
#include "DataFolderRegistration.h"
#include "RegistrationBackup.h"
#include "RegistrySandbox.h"
#include "UnixShell.h"
#include "WideNames.h"
#include "Wine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using AdvancedEntrySilent::AppNameFromWide;
using AdvancedEntrySilent::Outcome;
using AdvancedEntrySilent::OutcomeWord;
using AdvancedEntrySilent::PathOption;
using AdvancedEntrySilent::PathOptionFromValue;
using AdvancedEntrySilent::Verdict;
using AdvancedEntrySilent::WideText;
using TestSupport::ListTree;
using TestSupport::PathExists;
using TestSupport::Tree;

constexpr const char* kEarlier = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Earlier\r\n";
// The exact bytes a Configure with D:\New has to write: TAB between name and value, CRLF after
// each line. kEarlier differs in the path alone, so a byte comparison tells which of the two files
// is in place.
constexpr const char* kNew = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\New\r\n";

WideText Wide(const std::wstring& text)
{
    return WideText(text.data(), text.size());
}

// A std::string rather than the bare pointer, so that EXPECT_EQ compares the text and a failure
// prints a word such as "file-held".
std::string Word(const Verdict& verdict)
{
    return OutcomeWord(verdict.Outcome);
}

// Replaces whatever is at the path. A short write counts as a failure, and the handle, which
// shares nothing, is closed before returning so that the code under test can open the file.
bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// Below the machine's common documents folder: "rollback-test" (removed
// before and after each test) and the names below it.
class ConfigurationRollback : public ::testing::Test {
protected:
    // The folder is removed but not made again, so each test decides which levels exist before
    // Configure runs. Clearing it here as well as in TearDown covers what an aborted run left.
    void SetUp() override
    {
        const std::optional<std::wstring> documents = TestSupport::CommonDocumentsFolderW();
        ASSERT_TRUE(documents);
        root_ = *documents + L"\\rollback-test";
        ASSERT_TRUE(TestSupport::RemoveTree(root_));
    }
    void TearDown() override { EXPECT_TRUE(TestSupport::RemoveTree(root_)); }

    std::wstring Path(const std::wstring& below) const { return below.empty() ? root_ : root_ + L"\\" + below; }
    // The same place as Path gives, but as an app name, relative to the common documents folder:
    // for L"App" it is rollback-test\App, while Path puts that folder's full path in front.
    static std::wstring Name(const std::wstring& below) { return L"rollback-test\\" + below; }
    // The HandedFolder ends with this call. Restore and Discard get nothing but the name, as
    // separate installer steps would.
    static Verdict Configure(const std::wstring& below, const std::wstring& path)
    {
        AdvancedEntrySilent::HandedFolder folder;
        return AdvancedEntrySilent::ConfigureWithBackup(AppNameFromWide(Wide(Name(below))),
                                                        PathOptionFromValue(Wide(path)), folder);
    }
    static Verdict Restore(const std::wstring& below)
    {
        return AdvancedEntrySilent::RestoreConfiguration(AppNameFromWide(Wide(Name(below))));
    }
    static Verdict Discard(const std::wstring& below)
    {
        return AdvancedEntrySilent::DiscardConfigurationBackup(AppNameFromWide(Wide(Name(below))));
    }

    std::wstring root_;
};

TEST_F(ConfigurationRollback, PutsTheEarlierFileBackByteForByte)
{
    TestSupport::MakeFolder(Path(L""));
    TestSupport::MakeFolder(Path(L"App"));
    ASSERT_TRUE(WriteBytes(Path(L"App\\index.dat"), kEarlier));
    // Hidden only after the bytes are written: CREATE_ALWAYS without the hidden attribute is
    // denied on a hidden file, so WriteBytes would fail in the other order.
    ASSERT_TRUE(SetFileAttributesW(Path(L"App\\index.dat").c_str(), FILE_ATTRIBUTE_HIDDEN));

    EXPECT_EQ(Word(Configure(L"App", L"D:\\New")), "written");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kNew));
    EXPECT_TRUE(PathExists(Path(L"App\\index.dat.rollback.tmp")));

    EXPECT_EQ(Word(Restore(L"App")), "restored");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kEarlier));
    // Only the hidden bit is compared, since others, such as the archive bit, may differ between
    // systems.
    EXPECT_EQ(GetFileAttributesW(Path(L"App\\index.dat").c_str()) & FILE_ATTRIBUTE_HIDDEN,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    // One entry means that the kept state is gone as well and no temporary file stays.
    EXPECT_EQ(ListTree(Path(L"App")).size(), 1u) << "only index.dat stays";
    // Done once: a second rollback finds nothing to undo.
    EXPECT_EQ(Word(Restore(L"App")), "no-backup");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kEarlier));
}

// The levels Configure made go, those that were there stay.
TEST_F(ConfigurationRollback, RemovesTheLevelsConfigureMade)
{
    struct Case {
        const wchar_t* below;
        std::vector<const wchar_t*> before;  // folders made first
        const wchar_t* path;                 // the property; "" writes nothing
        const char* word;
        std::vector<const wchar_t*> after;  // what is left below rollback-test
    };
    // No row has an index.dat beforehand, so each verdict is "removed" and not "restored".
    // Example: with Vendor there, Configure for Vendor\App makes App alone, and Restore takes App
    // away and leaves Vendor. With neither there, both go. With both there, just the files in App
    // go.
    const Case cases[] = {
        {L"App", {}, L"D:\\New", "removed", {}},
        {L"App", {}, L"", "removed", {}},  // no-path-option: the folder was made all the same
        {L"Vendor\\App", {L"Vendor"}, L"D:\\New", "removed", {L"Vendor"}},
        {L"Vendor\\App", {}, L"D:\\New", "removed", {}},
        {L"Vendor\\App", {L"Vendor", L"Vendor\\App"}, L"D:\\New", "removed", {L"Vendor", L"Vendor\\App"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TestSupport::Utf8(std::wstring(c.below) + L" with " + std::to_wstring(c.before.size()) +
                                       L" levels there, path " + c.path));
        ASSERT_TRUE(TestSupport::RemoveTree(root_));
        // Made by the test, so it is not one of Configure's levels and has to stay even where
        // nothing is expected below it.
        TestSupport::MakeFolder(root_);
        for (const wchar_t* level : c.before)
            TestSupport::MakeFolder(Path(level));
        // The verdict is not checked here because it differs by row: the row with an empty path
        // writes no index.dat, yet its folder still has to be undone.
        Configure(c.below, c.path);
        EXPECT_EQ(Word(Restore(c.below)), c.word);
        // Compared as a whole tree, so a leftover index.dat or kept state shows up as an extra
        // entry, not just a missing or surplus folder.
        Tree expected;
        for (const wchar_t* level : c.after)
            expected[level] = "<folder>";
        const Tree left = ListTree(root_);
        EXPECT_EQ(left, expected) << TestSupport::TreeChanges(expected, left);
    }
}

TEST_F(ConfigurationRollback, KeepsAMadeFolderThatGainedAUsersFile)
{
    TestSupport::MakeFolder(root_);
    EXPECT_EQ(Word(Configure(L"App", L"D:\\New")), "written");
    ASSERT_TRUE(WriteBytes(Path(L"App\\notes.txt"), "notes"));
    // The verdict speaks of index.dat, not of the folder: App was made by Configure but is no
    // longer empty, so it stays with the user's file.
    EXPECT_EQ(Word(Restore(L"App")), "removed");
    EXPECT_FALSE(PathExists(Path(L"App\\index.dat")));
    EXPECT_FALSE(PathExists(Path(L"App\\index.dat.rollback.tmp")));
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\notes.txt")), std::string("notes"));
}

TEST_F(ConfigurationRollback, WithoutConfigureChangesNothing)
{
    EXPECT_EQ(Word(Restore(L"App")), "no-backup");  // no folder at all
    TestSupport::MakeFolder(root_);
    TestSupport::MakeFolder(Path(L"App"));
    ASSERT_TRUE(WriteBytes(Path(L"App\\index.dat"), kEarlier));
    const Tree before = ListTree(root_);
    // An index.dat alone is no sign of an earlier Configure. Without a kept state neither call may
    // touch it, or a rollback would delete a file that was there before the installation.
    EXPECT_EQ(Word(Restore(L"App")), "no-backup");
    EXPECT_EQ(Word(Discard(L"App")), "no-backup");
    const Tree after = ListTree(root_);
    EXPECT_EQ(after, before) << TestSupport::TreeChanges(before, after);
}

TEST_F(ConfigurationRollback, CommitDropsTheKeptStateAndKeepsTheWrite)
{
    TestSupport::MakeFolder(root_);
    EXPECT_EQ(Word(Configure(L"App", L"D:\\New")), "written");
    EXPECT_EQ(Word(Discard(L"App")), "discarded");
    EXPECT_FALSE(PathExists(Path(L"App\\index.dat.rollback.tmp")));
    // After a discard there is no way back: Restore must not take the missing state to mean that
    // index.dat was new and delete it.
    EXPECT_EQ(Word(Restore(L"App")), "no-backup");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kNew));
}

// A file that cannot be read could not be put back: it is not replaced.
TEST_F(ConfigurationRollback, AnEarlierFileThatCannotBeReadIsNotReplaced)
{
    TestSupport::MakeFolder(root_);
    TestSupport::MakeFolder(Path(L"App"));
    ASSERT_TRUE(WriteBytes(Path(L"App\\index.dat"), kEarlier));
    // Share mode 0: until this handle is closed, other attempts to open the file for reading,
    // writing or deleting fail with a sharing violation.
    const HANDLE held = CreateFileW(Path(L"App\\index.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const DWORD started = GetTickCount();
    const std::string word = Word(Configure(L"App", L"D:\\New"));
    // Unsigned subtraction, so the difference stays right if the tick count wraps to zero in
    // between.
    const DWORD took = GetTickCount() - started;
    // Without a path nothing is to be written: Configure goes on, and its
    // rollback leaves the file it could not read alone.
    const std::string withoutPath = Word(Configure(L"App", L""));
    // Released before the checks, because Restore and ReadFileBytes below need to open the file.
    CloseHandle(held);
    EXPECT_EQ(word, "file-held");
    // The retries for a held file add up to 5000 ms of waiting, so a limit of 2000 ms tells a
    // refusal before the replacement from one that waited them out.
    EXPECT_LT(took, 2000u) << "no retries: nothing was to be written";
    EXPECT_EQ(withoutPath, "no-path-option");
    // A state was kept although the file could not be read, so this is not "no-backup". Restoring
    // it must neither delete nor empty index.dat, which the byte comparison below checks.
    EXPECT_EQ(Word(Restore(L"App")), "restored");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kEarlier));
    EXPECT_FALSE(PathExists(Path(L"App\\index.dat.rollback.tmp")));
}

// A link planted as index.dat: what it points to is never read into the kept
// state (a user's way to copy a file the installer can read into a folder
// the user can read) and never deleted by the rollback.
TEST_F(ConfigurationRollback, NothingIsReadOrDeletedThroughALinkAtIndexDat)
{
    // The link is made by a Unix shell, which takes Unix paths; hence the two conversions through
    // UnixPath below.
    SKIP_UNLESS_WINE("a link made with ln -s");
    TestSupport::MakeFolder(root_);
    TestSupport::MakeFolder(Path(L"App"));
    ASSERT_TRUE(WriteBytes(Path(L"secret.txt"), "SECRET"));
    const std::optional<std::string> target = TestSupport::UnixPath(TestSupport::Utf8(Path(L"secret.txt")));
    const std::optional<std::string> folder = TestSupport::UnixPath(TestSupport::Utf8(Path(L"App")));
    ASSERT_TRUE(target && folder);
    const TestSupport::ShellRun run = TestSupport::RunShell("ln -s " + TestSupport::ShellQuote(*target) + " " +
                                                            TestSupport::ShellQuote(*folder + "/index.dat"));
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The verdict does not matter here, as the test is about where bytes end up, whether or not
    // Configure goes through.
    Configure(L"App", L"D:\\New");
    const std::optional<std::string> kept = TestSupport::ReadFileBytes(Path(L"App\\index.dat.rollback.tmp"));
    // The kept file has to exist, or the search for the text below would pass without having
    // looked at anything.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->find("SECRET"), std::string::npos) << *kept;
    Restore(L"App");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"secret.txt")), std::string("SECRET"));
}

// While it lives, HKEY_LOCAL_MACHINE of this process is the sandbox.
class RegistrationRollback : public ::testing::Test {
protected:
    // Code that opens HKEY_LOCAL_MACHINE in this process now lands in the sandbox. The sandbox is
    // a member, so it exists before SetUp and is destroyed after TearDown has ended the
    // redirection.
    void SetUp() override { ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, sandbox_.Handle()), ERROR_SUCCESS); }
    void TearDown() override { RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr); }

    // Goes through the sandbox's own handle, not HKEY_LOCAL_MACHINE, so the answer does not depend
    // on the redirection. A key that cannot be opened for any reason counts as absent.
    bool Exists(const std::string& path) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(sandbox_.Handle(), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    std::optional<TestSupport::RawValue> Value(const char* name = "DataFolder") const
    {
        return TestSupport::ReadRawValue(sandbox_.Handle(), "SOFTWARE\\Varnholt\\Quenby", name);
    }

    TestSupport::RegistrySandbox sandbox_;
};

TEST_F(RegistrationRollback, PutsTheEarlierStateBack)
{
    struct Case {
        const char* label;
        const char* keyMade;   // the key there before: "", "SOFTWARE", "SOFTWARE\\Varnholt", or Quenby
        DWORD earlierType;     // REG_NONE: no earlier DataFolder
        std::string earlierBytes;
        const char* word;
    };
    // The lengths are part of the test: "%PUBLIC%" is 8 characters, and the explicit 9 keeps its
    // NUL, while the 4 bytes of C:\x are stored without one. Both have to come back with the same
    // type and the same bytes.
    const Case cases[] = {
        {"nothing there", "SOFTWARE", REG_NONE, "", "removed"},
        {"Varnholt there", "SOFTWARE\\Varnholt", REG_NONE, "", "removed"},
        {"Quenby there", "SOFTWARE\\Varnholt\\Quenby", REG_NONE, "", "removed"},
        {"an earlier REG_EXPAND_SZ", "SOFTWARE\\Varnholt\\Quenby", REG_EXPAND_SZ, std::string("%PUBLIC%\0", 9),
         "restored"},
        {"an earlier value without its NUL", "SOFTWARE\\Varnholt\\Quenby", REG_BINARY, "C:\\x", "restored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous row left. On the first row there may be nothing to delete, so
        // the result is ignored.
        RegDeleteTreeA(sandbox_.Handle(), "SOFTWARE");
        sandbox_.CreateKey(c.keyMade);
        if (c.earlierType != REG_NONE)
            TestSupport::SetRawValue(sandbox_.Handle(), "SOFTWARE\\Varnholt\\Quenby", "DataFolder", c.earlierType,
                                     c.earlierBytes);
        ASSERT_EQ(Word(AdvancedEntrySilent::RegisterWithBackup(nullptr)), "stored");
        ASSERT_TRUE(Value());
        // Registration stores a REG_SZ whatever was there, so in the last two rows a restore that
        // put back the bytes but not the type would be noticed.
        EXPECT_EQ(Value()->type, static_cast<DWORD>(REG_SZ));
        EXPECT_TRUE(Exists("SOFTWARE\\Varnholt\\Quenby\\Rollback"));

        EXPECT_EQ(Word(AdvancedEntrySilent::RestoreRegistration()), c.word);
        EXPECT_TRUE(Exists(c.keyMade));
        EXPECT_FALSE(Exists("SOFTWARE\\Varnholt\\Quenby\\Rollback"));
        const std::string keyMade = c.keyMade;
        // Each keyMade is a piece of one chain, so its length gives its depth: SOFTWARE has 8
        // characters, SOFTWARE\Varnholt 17 and the full path 24. The middle key should therefore
        // be left exactly when keyMade has at least 17.
        EXPECT_EQ(Exists("SOFTWARE\\Varnholt"), keyMade.size() >= std::string("SOFTWARE\\Varnholt").size());
        EXPECT_EQ(Exists("SOFTWARE\\Varnholt\\Quenby"), keyMade == "SOFTWARE\\Varnholt\\Quenby");
        if (c.earlierType == REG_NONE) {
            EXPECT_FALSE(Value());
        } else {
            ASSERT_TRUE(Value());
            EXPECT_EQ(Value()->type, c.earlierType);
            EXPECT_EQ(Value()->bytes, c.earlierBytes);
        }
        EXPECT_EQ(Word(AdvancedEntrySilent::RestoreRegistration()), "no-backup");
    }
}

// A key that gained a value is no longer the registration's to remove.
TEST_F(RegistrationRollback, KeepsAMadeKeyThatGainedAValue)
{
    ASSERT_EQ(Word(AdvancedEntrySilent::RegisterWithBackup(nullptr)), "stored");
    // Nothing was created before registering, so the key is one the rollback would otherwise
    // remove; this value is what has to hold it back.
    TestSupport::SetRawValue(sandbox_.Handle(), "SOFTWARE\\Varnholt\\Quenby", "Other", REG_SZ, std::string("x\0", 2));
    EXPECT_EQ(Word(AdvancedEntrySilent::RestoreRegistration()), "removed");
    EXPECT_FALSE(Value());
    // Reading the value also shows that its key is still there.
    EXPECT_TRUE(Value("Other"));
}

TEST_F(RegistrationRollback, CommitAndUninstall)
{
    ASSERT_EQ(Word(AdvancedEntrySilent::RegisterWithBackup(nullptr)), "stored");
    EXPECT_EQ(Word(AdvancedEntrySilent::DiscardRegistrationBackup()), "discarded");
    EXPECT_FALSE(Exists("SOFTWARE\\Varnholt\\Quenby\\Rollback"));
    EXPECT_EQ(Word(AdvancedEntrySilent::DiscardRegistrationBackup()), "no-backup");
    EXPECT_EQ(Word(AdvancedEntrySilent::RestoreRegistration()), "no-backup");
    EXPECT_TRUE(Value()) << "a commit keeps what was stored";

    // Uninstalling works without a kept state, as the commit above has already dropped it. It
    // removes DataFolder and nothing else in the key.
    TestSupport::SetRawValue(sandbox_.Handle(), "SOFTWARE\\Varnholt\\Quenby", "Other", REG_SZ, std::string("x\0", 2));
    EXPECT_EQ(Word(AdvancedEntrySilent::UnregisterDataFolder()), "unregistered");
    EXPECT_FALSE(Value());
    EXPECT_TRUE(Value("Other")) << "the key keeps its other values";
}

TEST(PathOptionFromValue, TakesThePathAsItIs)
{
    struct Case {
        std::wstring value;
        PathOption::State seen;
        // Read according to the state: the expected Value for Set, the expected Rule for Refused,
        // and not looked at for Absent and NotText.
        std::string bytes;
    };
    const Case cases[] = {
        {L"", PathOption::State::Absent, ""},  // an unset property reads empty
        {L"D:\\Course Material", PathOption::State::Set, "D:\\Course Material"},
        {L"\"D:\\Quoted\" ", PathOption::State::Set, "\"D:\\Quoted\" "},  // nothing trimmed or unquoted
        {L"D:\\a=b", PathOption::State::Set, "D:\\a=b"},                   // no option syntax to break
        {L"D:\\a\tb", PathOption::State::Refused, "a control byte in the value"},
        {L"D:\\a\nb", PathOption::State::Refused, "a control byte in the value"},
        {std::wstring(L"D:\\\xD800", 4), PathOption::State::NotText, ""},  // a lone surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TestSupport::Utf8(c.value));
        const PathOption path = PathOptionFromValue(Wide(c.value));
        // Compared as integers so that a failure prints plain numbers for the enum class.
        EXPECT_EQ(static_cast<int>(path.Status), static_cast<int>(c.seen));
        if (c.seen == PathOption::State::Set) {
            EXPECT_EQ(path.Value, c.bytes);
        }
        if (c.seen == PathOption::State::Refused) {
            EXPECT_EQ(path.Rule, c.bytes);
        }
    }
}

TEST(ActionData, ConfigureDataIsCutAtTheFirstTab)
{
    struct Case {
        std::wstring data;
        std::wstring name;
        std::wstring path;
    };
    // Only the first TAB separates. In the fifth row the rest, D:\a, TAB, b, goes on whole, so
    // PathOptionFromValue can refuse it instead of a shortened path being written. Without a TAB
    // the whole text is the name and the path is empty, which PathOptionFromValue reads as Absent.
    const Case cases[] = {
        {L"App\tD:\\Course Material", L"App", L"D:\\Course Material"},
        {L"App\t", L"App", L""},
        {L"App", L"App", L""},
        {L"", L"", L""},
        {L"App\tD:\\a\tb", L"App", L"D:\\a\tb"},  // the path keeps a TAB, and is refused for it
        {L"\tD:\\M", L"", L"D:\\M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TestSupport::Utf8(c.data));
        const MsiAction::ConfigureData parts = MsiAction::SplitConfigureData(Wide(c.data));
        // Built from pointer and length, so the parts need not end in a NUL.
        EXPECT_EQ(TestSupport::Utf8(std::wstring(parts.AppName.data(), parts.AppName.size())), TestSupport::Utf8(c.name));
        EXPECT_EQ(TestSupport::Utf8(std::wstring(parts.MaterialPath.data(), parts.MaterialPath.size())),
                  TestSupport::Utf8(c.path));
    }
}

TEST(ActionData, BracketsAndBracesAreEscapedForTheLog)
{
    EXPECT_EQ(MsiAction::EscapedForFormatting("C:\\Docs\\App"), "C:\\Docs\\App");
    // In Windows Installer's formatted text, [\x] stands for the character x itself, so each
    // bracket or brace becomes four characters. The text is gone through once and the added
    // brackets are not escaped again: the four characters of [[]] below give sixteen.
    EXPECT_EQ(MsiAction::EscapedForFormatting("a [b] {c}"), "a [\\[]b[\\]] [\\{]c[\\}]");
    EXPECT_EQ(MsiAction::EscapedForFormatting("[[]]"), "[\\[][\\[][\\]][\\]]");
    EXPECT_EQ(MsiAction::EscapedForFormatting(""), "");
}

}  // namespace
