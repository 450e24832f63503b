// ReplaceFileWhole in a folder held open by OpenPlainDataFolder, as the
// plug-in calls it: the file's attributes, owner and DACL survive, a flush that a
// redirector does not support drops nothing, a held file is waited for a
// bounded time, and once the folder is held, moving it away and putting a
// link in its place leads no byte outside.
#include "DataFolder.h"
#include "FileReplacement.h"
#include "Outcome.h"
#include "ScopedHandle.h"

#include "Files.h"
#include "UnixShell.h"
#include "WideNames.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using AdvancedEntrySilent::Outcome;
using AdvancedEntrySilent::OutcomeWord;
using AdvancedEntrySilent::ReplaceFileWhole;
using AdvancedEntrySilent::ScopedHandle;
using TestSupport::ReadFileBytes;

const char kEarlier[] = "earlier content\r\n";
const char kNew[] = "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\New\r\n";
constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// A folder of its own below C:\ (C:\replace-<test>), removed before and
// after, held open as the plug-in holds the data folder.
class Replacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        name_ = std::string("replace-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = "C:\\" + name_;
        Clean();
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr)) << folder_;
    }
    void TearDown() override
    {
        held_.Close();
        Clean();
    }
    virtual void Clean() { EXPECT_TRUE(TestSupport::RemoveTree(TestSupport::Widen(folder_))); }

    void Hold()
    {
        const std::optional<Outcome> failure = AdvancedEntrySilent::OpenPlainDataFolder(
            L"C:\\", Wide(name_), AdvancedEntrySilent::FolderUse::Write, held_);
        ASSERT_FALSE(failure) << OutcomeWord(*failure);
    }
    // Replaces index.dat by kNew; the outcome, Written on success.
    Outcome Replace(AdvancedEntrySilent::FlushFunction flush = FlushFileBuffers)
    {
        return ReplaceFileWhole(held_.Get(), L"index.dat", kNew, flush).value_or(Outcome::Written);
    }

    static std::wstring Wide(const std::string& text) { return TestSupport::Widen(text); }
    std::string Index() const { return folder_ + "\\index.dat"; }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : TestSupport::ListTree(TestSupport::Widen(folder_)))
            names.push_back(TestSupport::Utf8(entry.first));
        return names;
    }

    std::string name_;
    std::string folder_;
    ScopedHandle held_;
};

TEST(RenameRetryWait, GrowsToOneSecondAndAddsUpToFiveSeconds)
{
    int total = 0;
    int previous = 0;
    int retries = 0;
    for (int wait; (wait = AdvancedEntrySilent::RenameRetryWait(retries)) != 0; ++retries) {
        SCOPED_TRACE(retries);
        EXPECT_LE(wait, 1000);
        if (retries < 5) {
            EXPECT_GE(wait, previous);
        }
        previous = wait;
        total += wait;
        ASSERT_LT(retries, 100) << "the waits do not end";
    }
    EXPECT_EQ(AdvancedEntrySilent::RenameRetryWait(0), 50);
    EXPECT_EQ(total, 5000);
    EXPECT_GE(retries, 8);
}

TEST_F(Replacement, HiddenSystemAndArchiveAttributesSurvive)
{
    Hold();
    const DWORD cases[] = {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                           FILE_ATTRIBUTE_ARCHIVE, kKept};
    for (const DWORD attributes : cases) {
        SCOPED_TRACE(attributes);
        SetFileAttributesA(Index().c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(TestSupport::WriteFileBytes(Index(), kEarlier));
        ASSERT_TRUE(SetFileAttributesA(Index().c_str(), attributes));
        // Wine shows every file as archived; the other two it keeps.
        const DWORD before = GetFileAttributesA(Index().c_str());
        const DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        ASSERT_EQ(before & hiddenSystem, attributes & hiddenSystem) << "the prefix does not keep the attribute";

        EXPECT_STREQ(OutcomeWord(Replace()), "written");
        EXPECT_EQ(ReadFileBytes(Index()), std::string(kNew));
        EXPECT_EQ(GetFileAttributesA(Index().c_str()) & kKept, before & kKept)
            << "before " << before << ", after " << GetFileAttributesA(Index().c_str());
        EXPECT_EQ(Entries(), std::vector<std::string>{"index.dat"});
    }
}

TEST_F(Replacement, NewFileIsNeitherHiddenNorSystem)
{
    Hold();
    EXPECT_STREQ(OutcomeWord(Replace()), "written");
    EXPECT_EQ(ReadFileBytes(Index()), std::string(kNew));
    EXPECT_EQ(GetFileAttributesA(Index().c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
}

std::optional<std::string> DaclText(const std::string& path)
{
    PSECURITY_DESCRIPTOR security = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &security) != ERROR_SUCCESS)
        return std::nullopt;
    char* text = nullptr;
    std::optional<std::string> result;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(security, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    LocalFree(security);
    return result;
}

TEST_F(Replacement, DaclOfTheReplacedFileSurvives)
{
    Hold();
    ASSERT_TRUE(TestSupport::WriteFileBytes(Index(), kEarlier));
    const std::optional<std::string> inherited = DaclText(Index());
    // Protected, and unlike anything a folder passes on: Everyone may read,
    // the Administrators and SYSTEM may do everything.
    const char kDacl[] = "D:P(A;;FR;;;WD)(A;;FA;;;BA)(A;;FA;;;SY)";
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(kDacl, SDDL_REVISION_1, &wanted, nullptr));
    const BOOL set = SetFileSecurityA(Index().c_str(), DACL_SECURITY_INFORMATION, wanted);
    LocalFree(wanted);
    ASSERT_TRUE(set) << GetLastError();
    const std::optional<std::string> before = DaclText(Index());
    ASSERT_TRUE(before);
    if (before == inherited)
        GTEST_SKIP() << "this prefix keeps no DACL set on a file (Wine gives every file the same one): "
                     << *before;

    EXPECT_STREQ(OutcomeWord(Replace()), "written");
    EXPECT_EQ(ReadFileBytes(Index()), std::string(kNew));
    EXPECT_EQ(DaclText(Index()), before);
}

// The owner SID and the DACL of a file as GetKernelObjectSecurity reads
// them: their bytes, the DACL's control flags, and SDDL for the messages.
struct OwnerAndDacl {
    std::string owner;
    std::string dacl;
    SECURITY_DESCRIPTOR_CONTROL flags = 0;
    std::string text;
    bool operator==(const OwnerAndDacl& other) const
    {
        return owner == other.owner && dacl == other.dacl && flags == other.flags;
    }
};

std::optional<OwnerAndDacl> ReadOwnerAndDacl(const std::string& path)
{
    const ScopedHandle file(CreateFileA(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid())
        return std::nullopt;
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    std::vector<unsigned char> security(4096);
    DWORD needed = 0;
    if (!GetKernelObjectSecurity(file.Get(), wanted, security.data(), static_cast<DWORD>(security.size()), &needed))
        return std::nullopt;
    OwnerAndDacl read;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    DWORD revision = 0;
    if (!GetSecurityDescriptorOwner(security.data(), &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(security.data(), &present, &dacl, &defaulted) ||
        !GetSecurityDescriptorControl(security.data(), &read.flags, &revision))
        return std::nullopt;
    if (owner)
        read.owner.assign(static_cast<const char*>(owner), GetLengthSid(owner));
    if (dacl)
        read.dacl.assign(reinterpret_cast<const char*>(dacl), dacl->AclSize);
    read.flags &= SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED;
    char* text = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(security.data(), SDDL_REVISION_1, wanted, &text, nullptr)) {
        read.text = text;
        LocalFree(text);
    }
    return read;
}

// This process's user, as SDDL names a SID.
std::string UserSid()
{
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened))
        return std::string();
    const ScopedHandle token(opened);
    std::vector<unsigned char> user(256);
    DWORD size = 0;
    char* text = nullptr;
    if (!GetTokenInformation(token.Get(), TokenUser, user.data(), static_cast<DWORD>(user.size()), &size) ||
        !ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text))
        return std::string();
    const std::string sid = text;
    LocalFree(text);
    return sid;
}

// Writes kEarlier as a new file at `path` with the DACL `sddl` set on it
// (none set when empty); its owner and DACL as read back, or nullopt.
std::optional<OwnerAndDacl> WriteEarlier(const std::string& path, const std::string& sddl)
{
    DeleteFileA(path.c_str());
    if (!TestSupport::WriteFileBytes(path, kEarlier))
        return std::nullopt;
    if (!sddl.empty()) {
        PSECURITY_DESCRIPTOR wanted = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &wanted, nullptr))
            return std::nullopt;
        const BOOL set = SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, wanted);
        LocalFree(wanted);
        if (!set)
            return std::nullopt;
    }
    return ReadOwnerAndDacl(path);
}

// The Unix mode Wine gives the file ("644"), or "" outside Wine.
std::string UnixMode(const std::string& path)
{
    const std::optional<std::string> unix = TestSupport::UnixPath(path);
    if (!unix)
        return std::string();
    const TestSupport::ShellRun run = TestSupport::RunShell("stat -c %a " + TestSupport::ShellQuote(*unix));
    return run.exitCode == 0 ? run.output : "stat failed: " + run.output;
}

// Each earlier index.dat's owner and DACL, read back after the replace, are
// the earlier ones byte for byte: one as the folder passes it on, and
// explicit ones that differ from that (so that a copy that did nothing
// shows). Under Wine, which keeps a DACL only as the Unix mode it maps it to,
// the mode stays too: a 644 file is 644 after the replace, not 775.
TEST_F(Replacement, OwnerAndDaclOfTheReplacedFileSurviveByteForByte)
{
    Hold();
    const std::string user = UserSid();
    ASSERT_FALSE(user.empty());
    const std::string fresh = folder_ + "\\fresh.dat";
    ASSERT_TRUE(TestSupport::WriteFileBytes(fresh, kEarlier));
    const std::optional<OwnerAndDacl> passedOn = ReadOwnerAndDacl(fresh);
    ASSERT_TRUE(DeleteFileA(fresh.c_str()));
    ASSERT_TRUE(passedOn);

    struct Case {
        const char* what;
        std::string dacl;  // SDDL set on the earlier file; empty: what the folder passes on
    };
    const Case cases[] = {
        {"as the folder passes it on", ""},
        {"only SYSTEM and this user, protected", "D:P(A;;FA;;;SY)(A;;FA;;;" + user + ")"},
        {"everyone may do everything", "D:P(A;;FA;;;SY)(A;;FA;;;" + user + ")(A;;FA;;;WD)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<OwnerAndDacl> before = WriteEarlier(Index(), c.dacl);
        ASSERT_TRUE(before) << GetLastError();
        if (!c.dacl.empty()) {
            ASSERT_FALSE(*before == *passedOn) << "the case shows nothing: " << before->text;
        }
        const std::string modeBefore = UnixMode(Index());

        EXPECT_STREQ(OutcomeWord(Replace()), "written");
        EXPECT_EQ(ReadFileBytes(Index()), std::string(kNew));
        const std::optional<OwnerAndDacl> after = ReadOwnerAndDacl(Index());
        ASSERT_TRUE(after);
        EXPECT_TRUE(*after == *before) << "before " << before->text << "\nafter  " << after->text;
        EXPECT_EQ(UnixMode(Index()), modeBefore);
        EXPECT_EQ(Entries(), std::vector<std::string>{"index.dat"});
    }
}

// What the stand-ins for SetKernelObjectSecurity were asked to set, in order.
std::vector<SECURITY_INFORMATION> g_securitySets;

BOOL WINAPI RefuseEverySecurity(HANDLE, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR)
{
    g_securitySets.push_back(what);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
// As Windows refuses an owner that the caller's token may not assign.
BOOL WINAPI RefuseAnyOwner(HANDLE file, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR security)
{
    g_securitySets.push_back(what);
    if ((what & OWNER_SECURITY_INFORMATION) != 0) {
        SetLastError(ERROR_INVALID_OWNER);
        return FALSE;
    }
    return SetKernelObjectSecurity(file, what, security);
}

Outcome ReplaceWithSecurity(HANDLE folder, AdvancedEntrySilent::SecurityFunction setSecurity)
{
    g_securitySets.clear();
    return ReplaceFileWhole(folder, L"index.dat", kNew, FlushFileBuffers, setSecurity).value_or(Outcome::Written);
}

// A DACL that cannot be put on the new file fails the replace and leaves
// the earlier file as it was; one that the new file has already is not set
// at all.
TEST_F(Replacement, DaclThatCannotBeSetFailsOnlyWhereItDiffers)
{
    Hold();
    const std::string user = UserSid();
    ASSERT_FALSE(user.empty());
    struct Case {
        const char* what;
        std::string dacl;
        const char* outcome;
    };
    const Case cases[] = {
        {"as the folder passes it on", "", "written"},
        {"explicit", "D:P(A;;FA;;;SY)(A;;FA;;;" + user + ")", "write-failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<OwnerAndDacl> before = WriteEarlier(Index(), c.dacl);
        ASSERT_TRUE(before) << GetLastError();

        EXPECT_STREQ(OutcomeWord(ReplaceWithSecurity(held_.Get(), RefuseEverySecurity)), c.outcome);
        const bool written = std::string(c.outcome) == "written";
        EXPECT_EQ(g_securitySets.empty(), written);
        EXPECT_EQ(ReadFileBytes(Index()), std::string(written ? kNew : kEarlier));
        const std::optional<OwnerAndDacl> after = ReadOwnerAndDacl(Index());
        ASSERT_TRUE(after);
        EXPECT_TRUE(*after == *before) << "before " << before->text << "\nafter  " << after->text;
        EXPECT_EQ(Entries(), std::vector<std::string>{"index.dat"}) << "a temporary file stays";
    }
}

// An earlier file owned by another user: an owner the process may not give
// the new file does not fail the replace, and its DACL is then set alone.
// Wine names every file of another Unix user's the anonymous logon and keeps
// no owner it is given; Windows would refuse such an owner without the
// restore privilege, as the stand-in does.
TEST_F(Replacement, OwnerThatCannotBeGivenLeavesTheCreatorsAndTheDaclIsStillSet)
{
    const std::optional<std::string> unix = TestSupport::UnixPath(Index());
    if (!unix || !TestSupport::UnixUserIsRoot())
        GTEST_SKIP() << "needs Wine run by root: the earlier file is given to another Unix user";
    Hold();
    ASSERT_TRUE(TestSupport::WriteFileBytes(Index(), kEarlier));
    const TestSupport::ShellRun given = TestSupport::RunShell("chown 65534 " + TestSupport::ShellQuote(*unix));
    ASSERT_EQ(given.exitCode, 0) << given.output;
    const std::optional<OwnerAndDacl> before = ReadOwnerAndDacl(Index());
    ASSERT_TRUE(before);

    EXPECT_STREQ(OutcomeWord(ReplaceWithSecurity(held_.Get(), RefuseAnyOwner)), "written");
    EXPECT_EQ(ReadFileBytes(Index()), std::string(kNew));
    const std::vector<SECURITY_INFORMATION> asked = {OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                     DACL_SECURITY_INFORMATION};
    EXPECT_EQ(g_securitySets, asked) << "before " << before->text;
    EXPECT_EQ(Entries(), std::vector<std::string>{"index.dat"});
}

BOOL WINAPI FlushRefusedAsInvalidFunction(HANDLE)
{
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}
BOOL WINAPI FlushRefusedAsNotSupported(HANDLE)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}
BOOL WINAPI FlushFailsForDiskFull(HANDLE)
{
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}
BOOL WINAPI FlushFailsForIo(HANDLE)
{
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

TEST_F(Replacement, UnsupportedFlushKeepsTheWriteOtherFlushFailuresKeepTheOldFile)
{
    Hold();
    struct Case {
        const char* what;
        AdvancedEntrySilent::FlushFunction flush;
        const char* outcome;
    };
    const Case cases[] = {
        {"invalid function", FlushRefusedAsInvalidFunction, "written"},
        {"not supported", FlushRefusedAsNotSupported, "written"},
        {"disk full", FlushFailsForDiskFull, "write-failed"},
        {"device error", FlushFailsForIo, "write-failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TestSupport::WriteFileBytes(Index(), kEarlier));
        EXPECT_STREQ(OutcomeWord(Replace(c.flush)), c.outcome);
        const bool written = std::string(c.outcome) == "written";
        EXPECT_EQ(ReadFileBytes(Index()), std::string(written ? kNew : kEarlier));
        EXPECT_EQ(Entries(), std::vector<std::string>{"index.dat"}) << "a temporary file stays";
    }
}

// Another program holds index.dat open without delete sharing, as a scanner
// or a backup agent does.
HANDLE HoldFile(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(Replacement, FileHeldThroughoutIsLeftAfterABoundedWait)
{
    Hold();
    ASSERT_TRUE(TestSupport::WriteFileBytes(Index(), kEarlier));
    ScopedHandle holder(HoldFile(Index()));
    ASSERT_TRUE(holder.Valid());
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = Replace();
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    holder.Close();
    EXPECT_STREQ(OutcomeWord(outcome), "file-held");
    // About 5 s of waits; the limit only catches a wait without end.
    EXPECT_LT(seconds, 30.0);
    EXPECT_EQ(ReadFileBytes(Index()), std::string(kEarlier));
    EXPECT_EQ(Entries(), std::vector<std::string>{"index.dat"}) << "a temporary file stays";
}

TEST_F(Replacement, FileHeldForTwoSecondsIsStillReplaced)
{
    Hold();
    ASSERT_TRUE(TestSupport::WriteFileBytes(Index(), kEarlier));
    ScopedHandle holder(HoldFile(Index()));
    ASSERT_TRUE(holder.Valid());
    std::thread release([&holder] {
        Sleep(2000);
        holder.Close();
    });
    const Outcome outcome = Replace();
    release.join();
    EXPECT_STREQ(OutcomeWord(outcome), "written");
    EXPECT_EQ(ReadFileBytes(Index()), std::string(kNew));
    EXPECT_EQ(Entries(), std::vector<std::string>{"index.dat"});
}

// The held folder is moved away on the Unix side and a link to a folder
// outside put at its name, between the check and the replace. On Windows
// the held folder cannot be renamed (no delete sharing), but it can be turned
// into a mount point in place; the end state tested here is the same: the
// name leads elsewhere while the handle still holds the checked folder.
class MovedAway : public Replacement {
protected:
    void SetUp() override
    {
        Replacement::SetUp();
        if (!TestSupport::UnixPath("C:\\"))
            GTEST_SKIP() << "needs Wine: the folder is moved and linked on the Unix side";
        ASSERT_TRUE(CreateDirectoryA(kVictim, nullptr));
        ASSERT_TRUE(TestSupport::WriteFileBytes(std::string(kVictim) + "\\index.dat", kEarlier));
    }
    void Clean() override
    {
        const TestSupport::ShellRun run = TestSupport::RunShell("if [ -L " + Unix(folder_) + " ]; then rm " + Unix(folder_) + "; fi\nrm -rf " +
                                                                Unix(folder_ + "-moved") + " " + Unix(kVictim));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        Replacement::Clean();
        EXPECT_FALSE(TestSupport::PathExists(TestSupport::Widen(folder_ + "-moved")));
        EXPECT_FALSE(TestSupport::PathExists(TestSupport::Widen(kVictim)));
    }
    static std::string Unix(const std::string& windowsPath)
    {
        const std::optional<std::string> root = TestSupport::UnixPath("C:\\");
        return TestSupport::ShellQuote(root.value_or("/nonexistent/") + windowsPath.substr(3));
    }
    void MoveAwayAndLink()
    {
        const TestSupport::ShellRun run = TestSupport::RunShell("mv " + Unix(folder_) + " " + Unix(folder_ + "-moved") +
                                                                " && ln -s " + Unix(kVictim) + " " + Unix(folder_));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_EQ(ReadFileBytes(Index()), std::string(kEarlier)) << "the link does not lead to the victim";
    }
    TestSupport::Tree Victim() const { return TestSupport::ListTree(TestSupport::Widen(kVictim)); }

    static constexpr const char* kVictim = "C:\\replace-victim";
};

// Windows renames inside the held folder, wherever it now is. Wine creates
// the temporary file there but refuses the rename once the folder's name
// leads elsewhere; either way the victim is left alone.
TEST_F(MovedAway, AfterTheCheckNothingIsWrittenThroughTheLink)
{
    Hold();
    const TestSupport::Tree before = Victim();
    MoveAwayAndLink();
    const Outcome outcome = Replace();
    EXPECT_EQ(TestSupport::TreeChanges(before, Victim()), "") << OutcomeWord(outcome);
    const std::optional<std::string> inside = ReadFileBytes(folder_ + "-moved\\index.dat");
    if (outcome == Outcome::Written) {
        EXPECT_EQ(inside, std::string(kNew)) << "not in the held folder";
    } else {
        EXPECT_STREQ(OutcomeWord(outcome), "write-failed");
        EXPECT_EQ(inside, std::nullopt);
    }
    for (const auto& entry : TestSupport::ListTree(TestSupport::Widen(folder_ + "-moved")))
        std::cout << "held folder holds: " << TestSupport::Utf8(entry.first) << "\n";
}

TEST_F(MovedAway, DuringTheWaitForAHeldFileNothingIsMovedThroughTheLink)
{
    Hold();
    const std::string index = Index();
    ASSERT_TRUE(TestSupport::WriteFileBytes(index, kEarlier));
    ScopedHandle holder(HoldFile(index));
    ASSERT_TRUE(holder.Valid());
    const TestSupport::Tree before = Victim();
    Outcome outcome = Outcome::OutOfMemory;
    std::thread replace([&] { outcome = Replace(); });
    Sleep(700);  // inside the retry window
    MoveAwayAndLink();
    holder.Close();
    replace.join();
    EXPECT_EQ(TestSupport::TreeChanges(before, Victim()), "") << OutcomeWord(outcome);
    const std::optional<std::string> inside = ReadFileBytes(folder_ + "-moved\\index.dat");
    EXPECT_TRUE(inside == std::string(kEarlier) || inside == std::string(kNew)) << OutcomeWord(outcome);
    std::cout << "outcome after the swap: " << OutcomeWord(outcome) << "\n";
}

}  // namespace
