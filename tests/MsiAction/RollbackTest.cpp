// The Windows Installer actions' rollbacks and commits, called as an install
// calls them (MsiSession), on the prefix's real common documents folder and
// registry.
#include "ActionData.h"
#include "Files.h"
#include "MsiSession.h"
#include "RealVarnholtKey.h"
#include "RegistrySandbox.h"
#include "RunProgram.h"
#include "UnixShell.h"
#include "WideNames.h"
#include "Wine.h"

#include <windows.h>
#include <msiquery.h>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using RollbackTests::MsiSession;
using RollbackTests::WordOf;
using TestSupport::ListTree;
using TestSupport::PathExists;
using TestSupport::Tree;

constexpr const char* kEarlier = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Earlier\r\n";
constexpr const char* kNew = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\New\r\n";
constexpr const char* kKeptStates = "SOFTWARE\\Varnholt\\Quenby\\KeptState";
// What 1.2.0 kept in the data folder, as a local user could write it there.
constexpr const char* kPlanted = "AdvancedEntrySilent rollback 1\r\nlevels-made\t2\r\nindex\tkept\r\nPLANTED";

// ActionData's functions on standard strings.
std::wstring Joined(const std::vector<std::wstring>& fields)
{
    const std::vector<AdvancedEntrySilent::WideView> views(fields.begin(), fields.end());
    AdvancedEntrySilent::WideText data;
    EXPECT_TRUE(MsiAction::JoinFields(views.data(), views.size(), data));
    return std::wstring(data.data(), data.size());
}

std::optional<std::vector<std::wstring>> Split(const std::wstring& data, std::size_t count)
{
    // Sentinels: a failed split must leave every view empty.
    std::vector<AdvancedEntrySilent::WideView> views(count + 1, AdvancedEntrySilent::WideView(L"sentinel"));
    if (!MsiAction::SplitFields(data, views.data(), count)) {
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_TRUE(views[i].empty()) << "view " << i << " left set";
        return std::nullopt;
    }
    EXPECT_EQ(views[count], AdvancedEntrySilent::WideView(L"sentinel")) << "a view past `count` written";
    std::vector<std::wstring> fields;
    for (std::size_t i = 0; i < count; ++i)
        fields.emplace_back(views[i].data(), views[i].size());
    return fields;
}

std::string Escaped(const std::string& text)
{
    AdvancedEntrySilent::Text escaped;
    EXPECT_TRUE(MsiAction::EscapedForFormatting(text, escaped));
    return std::string(escaped.data(), escaped.size());
}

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

// Every value's bytes below HKLM\...\KeptState, joined: what the kept states hold.
std::string KeptBytes()
{
    std::string all;
    HKEY container = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeptStates, 0, KEY_READ, &container) != ERROR_SUCCESS)
        return all;
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(container, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY state = nullptr;
        if (RegOpenKeyExA(container, name, 0, KEY_READ, &state) != ERROR_SUCCESS)
            continue;
        for (DWORD value = 0;; ++value) {
            char valueName[256];
            DWORD nameLength = sizeof valueName;
            std::string data(1 << 17, '\0');
            DWORD size = static_cast<DWORD>(data.size());
            if (RegEnumValueA(state, value, valueName, &nameLength, nullptr, nullptr,
                              reinterpret_cast<BYTE*>(&data[0]), &size) != ERROR_SUCCESS)
                break;
            all += data.substr(0, size);
        }
        RegCloseKey(state);
    }
    RegCloseKey(container);
    return all;
}

// Below the machine's common documents folder: "rollback-test" (removed
// before and after each test) and the names below it; the machine's
// HKLM\SOFTWARE\Varnholt likewise.
class MsiRollback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session_.Ready()) << "AdvancedEntrySilentMsi.dll or AdapterTable.msi (wixl makes it) is missing";
        const std::optional<std::wstring> documents = TestSupport::CommonDocumentsFolderW();
        ASSERT_TRUE(documents);
        root_ = *documents + L"\\rollback-test";
        ASSERT_TRUE(TestSupport::RemoveTree(root_));
        TestSupport::MakeFolder(root_);
    }
    void TearDown() override { EXPECT_TRUE(TestSupport::RemoveTree(root_)); }

    std::wstring Path(const std::wstring& below) const { return below.empty() ? root_ : root_ + L"\\" + below; }
    static std::wstring Name(const std::wstring& below) { return L"rollback-test\\" + below; }
    // A new install of `below` with the material path `path`: Prepare, then
    // Configure; the word it told.
    std::string Configure(const std::wstring& below, const std::wstring& path)
    {
        session_.Prepare(Name(below), path);
        return WordOf(session_.Run("Configure"));
    }
    std::string Word(const char* action) const { return WordOf(session_.Run(action)); }
    static bool NoKeptState() { return !TestSupport::KeyExists(HKEY_LOCAL_MACHINE, kKeptStates); }

    // Declared first, so that it goes last: the copies of the package that
    // each session (the stopped probes' too) leaves go with the test.
    TestSupport::InstallerFolderGuard installerFolder_;
    TestSupport::RealVarnholtKey varnholt_;
    MsiSession session_;
    std::wstring root_;
};

TEST_F(MsiRollback, PutsTheEarlierFileBackByteForByte)
{
    TestSupport::MakeFolder(Path(L"App"));
    ASSERT_TRUE(WriteBytes(Path(L"App\\index.dat"), kEarlier));
    ASSERT_TRUE(SetFileAttributesW(Path(L"App\\index.dat").c_str(), FILE_ATTRIBUTE_HIDDEN));

    EXPECT_EQ(Configure(L"App", L"D:\\New"), "written");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kNew));
    EXPECT_EQ(ListTree(Path(L"App")).size(), 1u) << "nothing of the kept state is in the data folder";
    EXPECT_NE(KeptBytes().find(kEarlier), std::string::npos) << "the earlier file is kept in the registry";

    EXPECT_EQ(Word("ConfigureRollback"), "restored");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kEarlier));
    EXPECT_EQ(GetFileAttributesW(Path(L"App\\index.dat").c_str()) & FILE_ATTRIBUTE_HIDDEN,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(ListTree(Path(L"App")).size(), 1u) << "only index.dat stays";
    EXPECT_TRUE(NoKeptState());
    // Done once: a second rollback finds nothing to undo.
    EXPECT_EQ(Word("ConfigureRollback"), "no-backup");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kEarlier));
}

// The levels Configure made go, those that were there stay.
TEST_F(MsiRollback, RemovesTheLevelsConfigureMade)
{
    struct Case {
        const wchar_t* below;
        std::vector<const wchar_t*> before;  // folders made first
        const wchar_t* path;                 // the property; "" writes nothing
        const char* word;
        std::vector<const wchar_t*> after;  // what is left below rollback-test
    };
    const Case cases[] = {
        {L"App", {}, L"D:\\New", "removed", {}},
        {L"App", {}, L"", "removed", {}},  // no-path-option: the folder was made all the same
        {L"Vendor\\App", {L"Vendor"}, L"D:\\New", "removed", {L"Vendor"}},
        {L"Vendor\\App", {}, L"D:\\New", "removed", {}},
        {L"Vendor\\App", {L"Vendor", L"Vendor\\App"}, L"D:\\New", "removed", {L"Vendor", L"Vendor\\App"}},
        // Nothing was changed, so nothing was kept.
        {L"Vendor\\App", {L"Vendor", L"Vendor\\App"}, L"", "no-backup", {L"Vendor", L"Vendor\\App"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TestSupport::Utf8(std::wstring(c.below) + L" with " + std::to_wstring(c.before.size()) +
                                       L" levels there, path " + c.path));
        ASSERT_TRUE(TestSupport::RemoveTree(root_));
        TestSupport::MakeFolder(root_);
        for (const wchar_t* level : c.before)
            TestSupport::MakeFolder(Path(level));
        Configure(c.below, c.path);
        EXPECT_EQ(Word("ConfigureRollback"), c.word);
        Tree expected;
        for (const wchar_t* level : c.after)
            expected[level] = "<folder>";
        const Tree left = ListTree(root_);
        EXPECT_EQ(left, expected) << TestSupport::TreeChanges(expected, left);
        EXPECT_TRUE(NoKeptState());
    }
}

TEST_F(MsiRollback, KeepsAMadeFolderThatGainedAUsersFile)
{
    EXPECT_EQ(Configure(L"App", L"D:\\New"), "written");
    ASSERT_TRUE(WriteBytes(Path(L"App\\notes.txt"), "notes"));
    EXPECT_EQ(Word("ConfigureRollback"), "removed");
    EXPECT_FALSE(PathExists(Path(L"App\\index.dat")));
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\notes.txt")), std::string("notes"));
}

TEST_F(MsiRollback, CommitDropsTheKeptStateAndKeepsTheWrite)
{
    EXPECT_EQ(Configure(L"App", L"D:\\New"), "written");
    EXPECT_EQ(Word("ConfigureCommit"), "discarded");
    EXPECT_TRUE(NoKeptState());
    EXPECT_EQ(Word("ConfigureRollback"), "no-backup");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kNew));
}

// With rollback switched off neither a rollback nor a commit comes: nothing
// is kept that would stay behind.
TEST_F(MsiRollback, WithRollbackSwitchedOffNothingIsKept)
{
    MsiSetPropertyW(session_.Handle(), L"RollbackDisabled", L"1");
    EXPECT_EQ(Configure(L"App", L"D:\\New"), "written");
    EXPECT_EQ(Word("Register"), "stored");
    MsiSetPropertyW(session_.Handle(), L"RollbackDisabled", L"");
    EXPECT_TRUE(NoKeptState());
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kNew));
}

// A local user can write the data folder: what stands there is never taken
// for a rollback's instructions, and no step deletes it.
TEST_F(MsiRollback, AStatePlantedInTheDataFolderIsNeverObeyed)
{
    TestSupport::MakeFolder(Path(L"Vendor"));
    TestSupport::MakeFolder(Path(L"Vendor\\App"));
    ASSERT_TRUE(WriteBytes(Path(L"Vendor\\App\\index.dat"), kEarlier));
    ASSERT_TRUE(WriteBytes(Path(L"Vendor\\App\\index.dat.rollback.tmp"), kPlanted));
    const Tree before = ListTree(root_);

    // No Configure: the rollback and the commit change nothing.
    session_.Prepare(Name(L"Vendor\\App"), L"D:\\New");
    EXPECT_EQ(Word("ConfigureRollback"), "no-backup");
    EXPECT_EQ(Word("ConfigureCommit"), "no-backup");
    const Tree after = ListTree(root_);
    EXPECT_EQ(after, before) << TestSupport::TreeChanges(before, after);

    // Configure, then the planted state rewritten: the rollback puts back
    // what the install found.
    EXPECT_EQ(Configure(L"Vendor\\App", L"D:\\New"), "written");
    ASSERT_TRUE(WriteBytes(Path(L"Vendor\\App\\index.dat.rollback.tmp"), kPlanted));
    EXPECT_EQ(Word("ConfigureRollback"), "restored");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"Vendor\\App\\index.dat")), std::string(kEarlier));
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"Vendor\\App\\index.dat.rollback.tmp")), std::string(kPlanted));

    // Neither the commit nor the uninstall deletes the user's file.
    EXPECT_EQ(Configure(L"Vendor\\App", L"D:\\New"), "written");
    EXPECT_EQ(Word("ConfigureCommit"), "discarded");
    EXPECT_EQ(Word("RemoveConfiguration"), "data-folder-kept");
    EXPECT_FALSE(PathExists(Path(L"Vendor\\App\\index.dat")));
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"Vendor\\App\\index.dat.rollback.tmp")), std::string(kPlanted));
}

// A rollback acts only on the state its own install's Configure kept.
TEST_F(MsiRollback, AnotherInstallsStateIsNotTouched)
{
    TestSupport::MakeFolder(Path(L"App"));
    ASSERT_TRUE(WriteBytes(Path(L"App\\index.dat"), kEarlier));
    EXPECT_EQ(Configure(L"App", L"D:\\New"), "written");
    const std::wstring ours = session_.DataFor("ConfigureRollback");
    session_.Prepare(Name(L"App"), L"D:\\New");  // another install: another nonce
    const std::wstring theirs = session_.DataFor("ConfigureRollback");
    ASSERT_NE(ours, theirs);

    EXPECT_EQ(WordOf(session_.Run("ConfigureRollback", theirs)), "no-backup");
    EXPECT_EQ(WordOf(session_.Run("ConfigureCommit", theirs)), "no-backup");
    EXPECT_EQ(WordOf(session_.Run("ConfigureRollback", L"App\tnot fields")), "app-name-null");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kNew));
    // Another application's name with this install's identity: not its state.
    const std::vector<std::wstring> fields = *Split(ours, 3);
    const std::wstring otherName = Joined({Name(L"Other"), fields[1], fields[2]});
    EXPECT_EQ(WordOf(session_.Run("ConfigureRollback", otherName)), "no-backup");

    EXPECT_EQ(WordOf(session_.Run("ConfigureRollback", ours)), "restored");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kEarlier));
}

// An index.dat that is another file's name is never read with the
// installer's rights: its bytes reach no kept state, and the rollback
// removes the new file instead of writing them back as a plain one.
TEST_F(MsiRollback, AHardLinkAtIndexDatIsNeverRead)
{
    TestSupport::MakeFolder(Path(L"App"));
    ASSERT_TRUE(WriteBytes(Path(L"secret.txt"), "SECRET"));
    ASSERT_TRUE(SetFileAttributesW(Path(L"secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(CreateHardLinkW(Path(L"App\\index.dat").c_str(), Path(L"secret.txt").c_str(), nullptr));

    EXPECT_EQ(Configure(L"App", L"D:\\New"), "written");
    EXPECT_EQ(KeptBytes().find("SECRET"), std::string::npos);
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"App\\index.dat")), std::string(kNew)) << "the name is replaced";
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"secret.txt")), std::string("SECRET")) << "never written through";
    EXPECT_EQ(GetFileAttributesW(Path(L"App\\index.dat").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
        << "the new file took the linked file's attributes";

    EXPECT_EQ(Word("ConfigureRollback"), "removed");
    EXPECT_FALSE(PathExists(Path(L"App\\index.dat")));
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"secret.txt")), std::string("SECRET"));
}

TEST_F(MsiRollback, NothingIsReadOrDeletedThroughASymbolicLinkAtIndexDat)
{
    SKIP_UNLESS_WINE("a link made with ln -s");
    TestSupport::MakeFolder(Path(L"App"));
    ASSERT_TRUE(WriteBytes(Path(L"secret.txt"), "SECRET"));
    const std::optional<std::string> target = TestSupport::UnixPath(TestSupport::Utf8(Path(L"secret.txt")));
    const std::optional<std::string> folder = TestSupport::UnixPath(TestSupport::Utf8(Path(L"App")));
    ASSERT_TRUE(target && folder);
    const TestSupport::ShellRun run = TestSupport::RunShell("ln -s " + TestSupport::ShellQuote(*target) + " " +
                                                            TestSupport::ShellQuote(*folder + "/index.dat"));
    ASSERT_EQ(run.exitCode, 0) << run.output;

    Configure(L"App", L"D:\\New");
    EXPECT_EQ(KeptBytes().find("SECRET"), std::string::npos);
    Word("ConfigureRollback");
    EXPECT_EQ(TestSupport::ReadFileBytes(Path(L"secret.txt")), std::string("SECRET"));
}

// Any name arrives whole: one with a TAB is refused as every adapter refuses
// it, with nothing made.
TEST_F(MsiRollback, ANameWithATabIsRefusedWhole)
{
    EXPECT_EQ(Configure(L"Course Vendor\tApp", L"D:\\New"), "app-name-refused");
    EXPECT_EQ(ListTree(root_), Tree()) << "nothing is made, not even \"Course Vendor\"";
    EXPECT_EQ(Word("ConfigureCommit"), "no-backup");
    EXPECT_TRUE(NoKeptState());
}

// index.dat is never larger than the reader takes (64 KiB): a longer path
// is refused with nothing written.
TEST_F(MsiRollback, APathIndexDatCannotHoldIsRefused)
{
    const std::size_t fits = 65536 - std::string("CLIENTMODE\t1\r\nMATERIALPATH\t\r\n").size();
    struct Case {
        std::size_t length;
        const char* word;
    };
    const Case cases[] = {{fits, "written"}, {fits + 1, "path-too-long"}, {70000, "path-too-long"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::wstring path = L"D:\\" + std::wstring(c.length - 3, L'a');
        EXPECT_EQ(Configure(L"App", path), c.word);
        const std::optional<std::string> written = TestSupport::ReadFileBytes(Path(L"App\\index.dat"));
        if (std::string(c.word) == "written") {
            ASSERT_TRUE(written);
            EXPECT_EQ(written->size(), 65536u);
        } else {
            EXPECT_FALSE(written);
        }
        EXPECT_EQ(Word("ConfigureRollback"), "removed");
    }
}

TEST_F(MsiRollback, PutsTheEarlierRegistrationBack)
{
    struct Case {
        const char* label;
        const char* keyMade;  // the key there before: "", "SOFTWARE\\Varnholt", or Quenby
        DWORD earlierType;    // REG_NONE: no earlier DataFolder
        std::string earlierBytes;
        const char* word;
    };
    const Case cases[] = {
        {"nothing there", "", REG_NONE, "", "removed"},
        {"Varnholt there", "SOFTWARE\\Varnholt", REG_NONE, "", "removed"},
        {"Quenby there", "SOFTWARE\\Varnholt\\Quenby", REG_NONE, "", "removed"},
        {"an earlier REG_EXPAND_SZ", "SOFTWARE\\Varnholt\\Quenby", REG_EXPAND_SZ, std::string("%PUBLIC%\0", 9),
         "restored"},
        {"an earlier value without its NUL", "SOFTWARE\\Varnholt\\Quenby", REG_BINARY, "C:\\x", "restored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt");
        const std::string keyMade = c.keyMade;
        if (!keyMade.empty()) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, c.keyMade, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        if (c.earlierType != REG_NONE)
            TestSupport::SetRawValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", "DataFolder", c.earlierType,
                                     c.earlierBytes);
        session_.Prepare(Name(L"App"), L"");
        ASSERT_EQ(Word("Register"), "stored");
        EXPECT_FALSE(NoKeptState());

        EXPECT_EQ(Word("RegisterRollback"), c.word);
        EXPECT_TRUE(NoKeptState());
        EXPECT_EQ(TestSupport::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt"), !keyMade.empty());
        EXPECT_EQ(TestSupport::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby"),
                  keyMade == "SOFTWARE\\Varnholt\\Quenby");
        const std::optional<TestSupport::RawValue> value =
            TestSupport::ReadRawValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", "DataFolder");
        if (c.earlierType == REG_NONE) {
            EXPECT_FALSE(value);
        } else {
            ASSERT_TRUE(value);
            EXPECT_EQ(value->type, c.earlierType);
            EXPECT_EQ(value->bytes, c.earlierBytes);
        }
        EXPECT_EQ(Word("RegisterRollback"), "no-backup");
    }
}

TEST_F(MsiRollback, RegistrationCommitKeepsTheValue)
{
    session_.Prepare(Name(L"App"), L"");
    ASSERT_EQ(Word("Register"), "stored");
    EXPECT_EQ(Word("RegisterCommit"), "discarded");
    EXPECT_TRUE(NoKeptState());
    EXPECT_EQ(Word("RegisterCommit"), "no-backup");
    EXPECT_EQ(Word("RegisterRollback"), "no-backup");
    EXPECT_TRUE(TestSupport::ReadRawValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", "DataFolder"));
}

// Register records the application; its rollback takes back what it added;
// the uninstall removes DataFolder when no recorded application remains.
TEST_F(MsiRollback, TheApplicationsRecordLivesWithItsInstall)
{
    const char* records = "SOFTWARE\\Varnholt\\Quenby\\Applications";
    const std::string name = TestSupport::Utf8(Name(L"App"));
    const auto recorded = [&](const std::string& app) {
        return TestSupport::ReadRawValue(HKEY_LOCAL_MACHINE, records, app).has_value();
    };
    const auto dataFolder = [] {
        return TestSupport::ReadRawValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", "DataFolder").has_value();
    };

    session_.Prepare(Name(L"App"), L"");
    ASSERT_EQ(Word("Register"), "stored");
    EXPECT_TRUE(recorded(name));
    EXPECT_EQ(Word("RegisterRollback"), "removed");
    EXPECT_FALSE(TestSupport::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt")) << "the rollback left keys";

    // Installed beside another application: its uninstall keeps DataFolder,
    // the other's goes on to remove it.
    session_.Prepare(Name(L"App"), L"");
    ASSERT_EQ(Word("Register"), "stored");
    EXPECT_EQ(Word("RegisterCommit"), "discarded");
    session_.Prepare(Name(L"Other"), L"");
    ASSERT_EQ(Word("Register"), "stored");
    EXPECT_EQ(Word("RegisterCommit"), "discarded");
    session_.Prepare(Name(L"App"), L"");
    EXPECT_EQ(Word("RemoveRegistration"), "registration-kept");
    EXPECT_FALSE(recorded(name));
    EXPECT_TRUE(dataFolder());
    session_.Prepare(Name(L"Other"), L"");
    EXPECT_EQ(Word("RemoveRegistration"), "unregistered");
    EXPECT_FALSE(dataFolder());
    EXPECT_FALSE(TestSupport::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby"));

    // A DataFolder from before the records stays; the last application's
    // package removes it all the same.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    TestSupport::SetRawValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", "DataFolder", REG_SZ,
                             std::string("C:\\Earlier\0", 12));
    session_.Prepare(Name(L"App"), L"");
    ASSERT_EQ(Word("Register"), "stored");
    EXPECT_EQ(Word("RegisterCommit"), "discarded");
    EXPECT_EQ(Word("RemoveRegistration"), "registration-kept");
    EXPECT_TRUE(dataFolder());
    MsiSetPropertyW(session_.Handle(), L"AdvancedEntrySilentLastApplication", L"1");
    session_.Prepare(Name(L"App"), L"");
    MsiSetPropertyW(session_.Handle(), L"AdvancedEntrySilentLastApplication", L"");
    EXPECT_EQ(Word("RemoveRegistration"), "unregistered");
    EXPECT_FALSE(dataFolder());
}

// The action stopped dead after each of its calls that can change
// something, and then its rollback, in another session: what stood before
// comes back, byte for byte, and only what the install made goes.
class StoppedAction : public MsiRollback {
protected:
    // A session that is stopped dead leaves its copy of the package in the
    // Windows folder's "Installer"; this test's own session holds one open.
    static void RemovePackageCopies()
    {
        char windows[MAX_PATH] = "";
        const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return;
        const std::string folder = std::string(windows, length) + "\\Installer\\";
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((folder + "*.msi").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do
            DeleteFileA((folder + found.cFileName).c_str());  // the open one is not deleted
        while (FindNextFileA(search, &found));
        FindClose(search);
    }

    // Runs the probe stopping `action` after its `step`th such call; true
    // when it was stopped there, false when the action ended first.
    bool StopAfter(const char* action, int step, const std::wstring& below, const std::wstring& path,
                   std::wstring& rollbackData)
    {
        const std::string dataFile = TestSupport::Utf8(Path(L"") + L"-data.bin");
        const TestSupport::ProgramRun run = TestSupport::RunProgram(
            TestSupport::QuoteArgument(TestSupport::ProgramFolder() + "RollbackStopProbe.exe") + " " + action + " " +
            std::to_string(step) + " " + TestSupport::QuoteArgument(TestSupport::Utf8(Name(below))) + " " +
            TestSupport::QuoteArgument(TestSupport::Utf8(path)) + " " + TestSupport::QuoteArgument(dataFile));
        EXPECT_TRUE(run.exitCode == 9 || run.exitCode == 0) << run.exitCode << ": " << run.output;
        RemovePackageCopies();
        const std::optional<std::string> data = TestSupport::ReadFileBytes(dataFile);
        DeleteFileA(dataFile.c_str());
        EXPECT_TRUE(data);
        rollbackData.assign(reinterpret_cast<const wchar_t*>(data->data()), data->size() / sizeof(wchar_t));
        return run.exitCode == 9;
    }
};

TEST_F(StoppedAction, ConfigureIsUndoneAfterEachStep)
{
    struct Case {
        const char* label;
        bool earlier;  // "Vendor\App\index.dat" holds kEarlier; else nothing of Vendor is there
    };
    for (const Case c : {Case{"an earlier index.dat", true}, Case{"no folder", false}}) {
        int step = 1;
        for (;; ++step) {
            SCOPED_TRACE(std::string(c.label) + ", stopped after step " + std::to_string(step));
            ASSERT_TRUE(TestSupport::RemoveTree(root_));
            TestSupport::MakeFolder(root_);
            if (c.earlier) {
                TestSupport::MakeFolder(Path(L"Vendor"));
                TestSupport::MakeFolder(Path(L"Vendor\\App"));
                ASSERT_TRUE(WriteBytes(Path(L"Vendor\\App\\index.dat"), kEarlier));
            }
            std::wstring data;
            const bool stopped = StopAfter("Configure", step, L"Vendor\\App", L"D:\\New", data);
            const std::string word = WordOf(session_.Run("ConfigureRollback", data));
            EXPECT_TRUE(word == "restored" || word == "removed" || word == "no-backup") << word;
            Tree expected;
            if (c.earlier) {
                expected[L"Vendor"] = "<folder>";
                expected[L"Vendor\\App"] = "<folder>";
                expected[L"Vendor\\App\\index.dat"] = kEarlier;
            }
            const Tree left = ListTree(root_);
            EXPECT_EQ(left, expected) << TestSupport::TreeChanges(expected, left);
            EXPECT_TRUE(NoKeptState());
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt");
            if (!stopped)
                break;
            ASSERT_LT(step, 200) << "the action never ends";
        }
        std::cout << c.label << ": Configure stopped at each of " << step - 1 << " points\n";
        EXPECT_GT(step, 5) << "the probe stopped the action at so few points that it hooked nothing";
    }
}

TEST_F(StoppedAction, RegisterIsUndoneAfterEachStep)
{
    int step = 1;
    for (;; ++step) {
        SCOPED_TRACE("stopped after step " + std::to_string(step));
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        std::wstring data;
        const bool stopped = StopAfter("Register", step, L"App", L"", data);
        WordOf(session_.Run("RegisterRollback", data));
        EXPECT_FALSE(TestSupport::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby"));
        EXPECT_TRUE(TestSupport::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt"));
        if (!stopped)
            break;
        ASSERT_LT(step, 200) << "the action never ends";
    }
    std::cout << "Register stopped at each of " << step - 1 << " points\n";
    EXPECT_GT(step, 3);
}

TEST(ActionData, FieldsArriveWhole)
{
    const std::vector<std::vector<std::wstring>> cases = {
        {L"App", L"D:\\Course Material"},
        {L"Course Vendor\tApp", L"D:\\a\tb"},
        {L"", L""},
        {L"12:x", L"3:", L"::"},
        {std::wstring(70000, L'a')},
    };
    for (const std::vector<std::wstring>& fields : cases) {
        SCOPED_TRACE(TestSupport::Utf8(fields[0].substr(0, 20)));
        const std::wstring data = Joined(fields);
        EXPECT_EQ(Split(data, fields.size()), fields);
        EXPECT_FALSE(Split(data, fields.size() + 1)) << "one field too many asked";
        if (fields.size() > 1) {
            EXPECT_FALSE(Split(data, fields.size() - 1)) << "something left over";
        }
    }
    EXPECT_EQ(Joined({L"App", L"D:\\M"}), L"3:App4:D:\\M");
    for (const wchar_t* broken : {L"", L"App\tD:\\M", L"4:App", L"03:App", L"3App", L"99999999:x", L"-1:x"}) {
        SCOPED_TRACE(TestSupport::Utf8(broken));
        EXPECT_FALSE(Split(broken, 1));
    }
}

TEST(ActionData, BracketsAndBracesAreEscapedForTheLog)
{
    EXPECT_EQ(Escaped("C:\\Docs\\App"), "C:\\Docs\\App");
    EXPECT_EQ(Escaped("a [b] {c}"), "a [\\[]b[\\]] [\\{]c[\\}]");
    EXPECT_EQ(Escaped("[[]]"), "[\\[][\\[][\\]][\\]]");
    EXPECT_EQ(Escaped(""), "");
}

}  // namespace
