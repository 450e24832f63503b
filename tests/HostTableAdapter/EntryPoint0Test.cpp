// EntryPoint0 through the real DLL, called by name and by ordinal. Its
// HKEY_LOCAL_MACHINE is redirected to a sandbox key of the test's own with
// RegOverridePredefKey, which also redirects what the loaded DLL and the
// shell do in this process. One test per export leaves HKLM alone and breaks
// the folder query of the real machine instead; the last ones let the
// installer stand-in write the prefix's real HKLM.
#include "RealVarnholtKey.h"
#include "RegistrySandbox.h"
#include "VisibleText.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "StandInReport.h"
#include "Wine.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using TestSupport::HandleCount;
using TestSupport::KeyExists;
using TestSupport::RawValue;
using TestSupport::RealVarnholtKey;
using TestSupport::ReadRawValue;
using TestSupport::RegistrySandbox;
using TestSupport::SetRawValue;
using TestSupport::BrokenCommonDocuments;

constexpr const char* kKey = "SOFTWARE\\Varnholt\\Quenby";
constexpr const char* kValue = "DataFolder";
constexpr const char* kUserShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kCommonDocuments = "Common Documents";
constexpr const char* kMissingFolder = "C:\\advancedentrysilent-tests-missing-folder";

using EntryPoint = int(__cdecl*)(HWND);

// While it lives, HKEY_LOCAL_MACHINE of this process is `key`.
class LocalMachineRedirect {
public:
    explicit LocalMachineRedirect(HKEY key)
    {
        const LONG result = RegOverridePredefKey(HKEY_LOCAL_MACHINE, key);
        EXPECT_EQ(result, ERROR_SUCCESS) << "RegOverridePredefKey";
    }
    ~LocalMachineRedirect() { RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr); }
    LocalMachineRedirect(const LocalMachineRedirect&) = delete;
    LocalMachineRedirect& operator=(const LocalMachineRedirect&) = delete;
};

struct ExportCase {
    const char* label;
    const char* name;  // null: by ordinal
    WORD ordinal;
};
void PrintTo(const ExportCase& e, std::ostream* out)
{
    *out << e.label;
}
const ExportCase kExports[] = {{"ByName", "EntryPoint0", 0}, {"ByOrdinal", nullptr, 2}};

class EntryPoint0Test : public ::testing::TestWithParam<ExportCase> {
protected:
    static void SetUpTestSuite()
    {
        const std::string path = TestSupport::ProgramFolder() + "AdvancedEntrySilent.dll";
        module_ = LoadLibraryA(path.c_str());
        folder_ = TestSupport::CommonDocumentsFolder();
    }
    static void TearDownTestSuite()
    {
        if (module_)
            FreeLibrary(module_);
        module_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(module_, nullptr) << "AdvancedEntrySilent.dll beside the test did not load";
        ASSERT_TRUE(folder_) << "the common documents folder is not available";
        const ExportCase& e = GetParam();
        entry_ = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(
            e.name ? GetProcAddress(module_, e.name) : GetProcAddress(module_, MAKEINTRESOURCEA(e.ordinal))));
        ASSERT_NE(entry_, nullptr);
    }

    // Calls the export with HKEY_LOCAL_MACHINE redirected to the sandbox.
    int CallRedirected() const
    {
        LocalMachineRedirect redirect(sandbox_.Handle());
        return entry_(nullptr);
    }
    // The folder query as the DLL sees it with the redirect in place.
    static std::optional<std::string> RedirectedCommonDocuments(HKEY sandbox)
    {
        LocalMachineRedirect redirect(sandbox);
        return TestSupport::CommonDocumentsFolder();
    }
    std::optional<RawValue> Stored() const { return ReadRawValue(sandbox_.Handle(), kKey, kValue); }

    void ExpectFolderStored() const
    {
        const std::optional<RawValue> stored = Stored();
        ASSERT_TRUE(stored) << "no " << kValue << " below the redirected HKLM";
        EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(InstallerHost::Visible(stored->bytes), InstallerHost::Visible(*folder_ + '\0'));
        // Wine adds the NUL to a string stored without one; Windows keeps
        // what was written, so only there would a missing NUL show here.
        EXPECT_EQ(stored->bytes.size(), folder_->size() + 1);
    }
    std::optional<std::string> Bytes(const std::string& path, const char* name) const
    {
        const std::optional<RawValue> value = ReadRawValue(sandbox_.Handle(), path, name);
        return value ? std::optional<std::string>(value->bytes) : std::nullopt;
    }

    static HMODULE module_;
    static std::optional<std::string> folder_;
    RegistrySandbox sandbox_;
    EntryPoint entry_ = nullptr;
};

HMODULE EntryPoint0Test::module_ = nullptr;
std::optional<std::string> EntryPoint0Test::folder_;

TEST(EntryPoint0Export, NameAndOrdinalTwoAreTheSameFunction)
{
    const std::string path = TestSupport::ProgramFolder() + "AdvancedEntrySilent.dll";
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr);
    const FARPROC byName = GetProcAddress(module, "EntryPoint0");
    EXPECT_NE(byName, nullptr);
    EXPECT_EQ(byName, GetProcAddress(module, MAKEINTRESOURCEA(2)));
    FreeLibrary(module);
}

// The folder exactly as Windows gives it: no trailing backslash, no
// application name, REG_SZ of length + 1 bytes.
TEST_P(EntryPoint0Test, CreatesEveryMissingLevelAndStoresTheFolder)
{
    ASSERT_FALSE(KeyExists(sandbox_.Handle(), "SOFTWARE\\Varnholt"));
    ASSERT_NE(folder_->back(), '\\');
    EXPECT_EQ(CallRedirected(), 1);
    ExpectFolderStored();
}

TEST_P(EntryPoint0Test, LeavesNoKeyOpen)
{
    EXPECT_EQ(CallRedirected(), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(sandbox_.Handle(), kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(HandleCount(key), 1u) << "a handle of the entry is still open on the key";
    RegCloseKey(key);
}

TEST_P(EntryPoint0Test, KeepsTheOtherValuesAndSubkeysOfAnExistingKey)
{
    sandbox_.CreateKey(std::string(kKey) + "\\Child");
    SetRawValue(sandbox_.Handle(), kKey, "Other", REG_SZ, std::string("other", 6));
    SetRawValue(sandbox_.Handle(), kKey, "Number", REG_DWORD, std::string("\x2a\0\0\0", 4));
    SetRawValue(sandbox_.Handle(), std::string(kKey) + "\\Child", "Inner", REG_SZ, std::string("inner", 6));
    SetRawValue(sandbox_.Handle(), "SOFTWARE\\Varnholt", "Beside", REG_SZ, std::string("beside", 7));

    EXPECT_EQ(CallRedirected(), 1);
    ExpectFolderStored();
    EXPECT_EQ(Bytes(kKey, "Other"), std::string("other", 6));
    EXPECT_EQ(Bytes(kKey, "Number"), std::string("\x2a\0\0\0", 4));
    EXPECT_EQ(Bytes(std::string(kKey) + "\\Child", "Inner"), std::string("inner", 6));
    EXPECT_EQ(Bytes("SOFTWARE\\Varnholt", "Beside"), std::string("beside", 7));
    EXPECT_EQ(TestSupport::RawValueNames(sandbox_.Handle(), kKey).size(), 3u);
}

TEST_P(EntryPoint0Test, ReplacesAnEarlierDataFolderOfAnyType)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string bytes;
    };
    const Case cases[] = {
        {"REG_SZ, longer than the folder", REG_SZ, std::string(200, 'o') + '\0'},
        {"REG_SZ, empty", REG_SZ, std::string(1, '\0')},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, std::string("%PUBLIC%\\Documents") + '\0'},
        {"REG_DWORD", REG_DWORD, std::string("\x01\x02\x03\x04", 4)},
        {"REG_BINARY", REG_BINARY, std::string(300, 'b')},
        {"REG_MULTI_SZ", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
    };
    sandbox_.CreateKey(kKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRawValue(sandbox_.Handle(), kKey, kValue, c.type, c.bytes);
        EXPECT_EQ(CallRedirected(), 1);
        ExpectFolderStored();
    }
}

// The folder query succeeds in each setup; the key is what fails.
TEST_P(EntryPoint0Test, StoresNothingWhenTheKeyCannotBeCreated)
{
    // Below a volatile key no non-volatile key can be made (1021). The
    // sandbox itself must stay non-volatile: the shell keeps its folder
    // settings below HKLM\Software and fails the query when it cannot.
    sandbox_.CreateKey("SOFTWARE");
    sandbox_.CreateKey("SOFTWARE\\Varnholt", REG_OPTION_VOLATILE);
    ASSERT_EQ(RedirectedCommonDocuments(sandbox_.Handle()), folder_);

    EXPECT_EQ(CallRedirected(), 1);
    EXPECT_FALSE(KeyExists(sandbox_.Handle(), kKey));
    EXPECT_EQ(TestSupport::RawSubKeys(sandbox_.Handle(), "SOFTWARE\\Varnholt").size(), 0u);
}

TEST_P(EntryPoint0Test, StoresNothingWithoutFullAccessToTheKey)
{
    struct Case {
        const char* what;
        REGSAM allowed;
    };
    const Case cases[] = {
        {"readable only", KEY_READ},
        {"readable and writable, but not full access", KEY_READ | KEY_WRITE},
    };
    sandbox_.CreateKey(kKey);
    SetRawValue(sandbox_.Handle(), kKey, kValue, REG_SZ, std::string("earlier", 8));
    ASSERT_EQ(RedirectedCommonDocuments(sandbox_.Handle()), folder_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox_.Restrict(kKey, c.allowed);
        EXPECT_EQ(CallRedirected(), 1);
        const std::optional<RawValue> stored = Stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(stored->bytes, std::string("earlier", 8));
    }
}

// With HKLM redirected, the shell reads its folder settings from the sandbox
// too: there "Common Documents" names a folder that does not exist.
TEST_P(EntryPoint0Test, StoresNothingWhenTheFolderQueryFails)
{
    SKIP_UNLESS_WINE("the shell reading its folder settings through the redirected HKLM");
    sandbox_.CreateKey(kUserShellFolders);
    SetRawValue(sandbox_.Handle(), kUserShellFolders, kCommonDocuments, REG_EXPAND_SZ,
                std::string(kMissingFolder) + '\0');
    RemoveDirectoryA(kMissingFolder);
    ASSERT_EQ(RedirectedCommonDocuments(sandbox_.Handle()), std::nullopt);

    EXPECT_EQ(CallRedirected(), 1);
    EXPECT_FALSE(KeyExists(sandbox_.Handle(), "SOFTWARE\\Varnholt"));
}

// "Common Documents" configured in another form than the normalised one
// (a trailing backslash, forward slashes, a ".." level) is stored
// normalised: the value never ends in a backslash but at a drive root.
TEST_P(EntryPoint0Test, StoresTheFolderNormalised)
{
    SKIP_UNLESS_WINE("the shell reading its folder settings through the redirected HKLM");
    sandbox_.CreateKey(kUserShellFolders);
    const struct {
        const char* configured;
        const char* stored;
    } cases[] = {
        {"C:\\users\\Public\\Documents\\", "C:\\users\\Public\\Documents"},
        {"C:/users/Public/Documents/", "C:\\users\\Public\\Documents"},
        {"C:\\users\\Public\\..\\Public\\Documents", "C:\\users\\Public\\Documents"},
        {"C:\\", "C:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        SetRawValue(sandbox_.Handle(), kUserShellFolders, kCommonDocuments, REG_EXPAND_SZ, std::string(c.configured) + '\0');
        ASSERT_EQ(RedirectedCommonDocuments(sandbox_.Handle()), std::string(c.configured));
        EXPECT_EQ(CallRedirected(), 1);
        const std::optional<RawValue> stored = Stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(InstallerHost::Visible(stored->bytes), InstallerHost::Visible(std::string(c.stored) + '\0'));
    }
}

// The same on the machine itself, without any redirect.
TEST_P(EntryPoint0Test, StoresNothingInTheRealRegistryWhenTheFolderQueryFails)
{
    SKIP_UNLESS_WINE("the machine's documents folder moved, which only a throwaway prefix may have");
    RealVarnholtKey varnholt;
    BrokenCommonDocuments broken;
    ASSERT_EQ(TestSupport::CommonDocumentsFolder(), std::nullopt);

    EXPECT_EQ(entry_(nullptr), 1);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt"));
}

INSTANTIATE_TEST_SUITE_P(Exports, EntryPoint0Test, ::testing::ValuesIn(kExports),
                         [](const ::testing::TestParamInfo<ExportCase>& param) { return std::string(param.param.label); });

// Where the 32-bit plug-in's value is in the machine's registry. In a 32-bit
// prefix there is one view, and the value is at SOFTWARE\Varnholt\Quenby.
// In a 64-bit (WOW64) prefix the 32-bit process's SOFTWARE\Varnholt\Quenby
// is redirected: as the 64-bit view sees it, the value is under
// SOFTWARE\Wow6432Node\Varnholt\Quenby only, and the 64-bit view's own
// SOFTWARE\Varnholt does not exist. A 64-bit application must therefore
// ask for the 32-bit view (KEY_WOW64_32KEY) to find it.
void ExpectWhereTheValueLands(const std::string& folder)
{
    const std::string expected = InstallerHost::Visible(folder + '\0');
    const std::optional<RawValue> in32 = ReadRawValue(HKEY_LOCAL_MACHINE, kKey, kValue, KEY_WOW64_32KEY);
    ASSERT_TRUE(in32) << "no " << kValue << " in the 32-bit view";
    EXPECT_EQ(InstallerHost::Visible(in32->bytes), expected);
    if (!TestSupport::RunsUnderWow64()) {
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Varnholt"));
        return;
    }
    const std::optional<RawValue> redirected =
        ReadRawValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wow6432Node\\Varnholt\\Quenby", kValue, KEY_WOW64_64KEY);
    ASSERT_TRUE(redirected) << "no " << kValue << " under HKLM\\SOFTWARE\\Wow6432Node\\Varnholt\\Quenby (64-bit view)";
    EXPECT_EQ(InstallerHost::Visible(redirected->bytes), expected);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt", KEY_WOW64_64KEY))
        << "the 64-bit view has a SOFTWARE\\Varnholt of its own";
}

// The installer stand-in, a process of its own, writes the prefix's real
// HKLM; its report and the registry must agree.
TEST(EntryPoint0ThroughTheInstallerStandIn, WritesTheRealLocalMachineKey)
{
    const std::optional<std::string> folder = TestSupport::CommonDocumentsFolder();
    ASSERT_TRUE(folder);
    const std::string expectedLine = std::string("HKLM\\") + kKey + " " + kValue + ": REG_SZ, " +
                                     std::to_string(folder->size() + 1) + " bytes " +
                                     InstallerHost::Visible(*folder + '\0');
    for (const char* exportName : {"EntryPoint0", "#2"}) {
        SCOPED_TRACE(exportName);
        RealVarnholtKey varnholt;
        const TestSupport::ProgramRun run = TestSupport::RunProgram(
            TestSupport::QuoteArgument(TestSupport::ProgramFolder() + "installer-host.exe") + " " + exportName);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        const std::vector<std::string> lines = TestSupport::ReportLines(run.output);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "result: 1"), lines.end()) << run.output;
        EXPECT_NE(std::find(lines.begin(), lines.end(), expectedLine), lines.end())
            << "expected the line: " << expectedLine << "\n" << run.output;
        const std::optional<RawValue> stored = ReadRawValue(HKEY_LOCAL_MACHINE, kKey, kValue);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(InstallerHost::Visible(stored->bytes), InstallerHost::Visible(*folder + '\0'));
        ExpectWhereTheValueLands(*folder);
    }
}

}  // namespace
