// The NSIS plug-in, both builds, called as NSIS calls a plug-in function: a
// stack of GlobalAlloc'd entries (next pointer, then string_size characters
// of char or UTF-16) that the test builds and reads back. Checks what the
// functions take off the stack and what they leave on it; the installers in
// scripts/test-nsis.sh check the rest with makensis.
#include "CommonDocumentsRedirect.h"
#include "NsisFakeStack.h"
#include "RealVarnholtKey.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "WideNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// One build: its folder below bin/nsis and the width of its characters.
struct Build {
    const char* Target;
    std::size_t CharSize;
};
void PrintTo(const Build& build, std::ostream* out)
{
    *out << build.Target;
}
const Build kBuilds[] = {{"x86-ansi", 1}, {"x86-unicode", 2}};

using PluginFunction = TestSupport::NsisFunction;
using Stack = TestSupport::NsisFakeStack;

constexpr int kStringSize = 1024;
constexpr const char* kAppName = "Nsis Stack Test";

class NsisPluginStackTest : public ::testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        const std::string path =
            TestSupport::ProgramFolder() + "nsis\\" + GetParam().Target + "\\AdvancedEntrySilentNsis.dll";
        module_ = LoadLibraryA(path.c_str());
        ASSERT_NE(module_, nullptr) << path << " did not load";
        const std::optional<std::string> documents = TestSupport::CommonDocumentsFolder();
        ASSERT_TRUE(documents) << "the common documents folder is not available";
        folder_ = *documents + "\\" + kAppName;
        RemoveFolder();
    }
    void TearDown() override
    {
        RemoveFolder();
        if (module_)
            FreeLibrary(module_);
    }

    PluginFunction Function(const char* name) const
    {
        return reinterpret_cast<PluginFunction>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    void RemoveFolder() const
    {
        for (const char* file : {"index.dat", "index.dat.7-1.tmp", "notes.txt"})
            DeleteFileA((folder_ + "\\" + file).c_str());
        RemoveDirectoryA(folder_.c_str());
    }
    static void MakeFile(const std::string& path)
    {
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        CloseHandle(file);
    }
    static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    HMODULE module_ = nullptr;
    std::string folder_;
};

TEST_P(NsisPluginStackTest, ExportsItsFourFunctions)
{
    EXPECT_NE(Function("Configure"), nullptr);
    EXPECT_NE(Function("RegisterDataFolder"), nullptr);
    EXPECT_NE(Function("RemoveConfiguration"), nullptr);
    EXPECT_NE(Function("UnregisterDataFolder"), nullptr);
}

// Configure takes the name (top), then the command line, and leaves the
// entries below them where they were.
TEST_P(NsisPluginStackTest, ConfigureTakesItsTwoArgumentsAndPushesFolderThenWord)
{
    struct Case {
        const char* label;
        std::vector<std::string> pushed;  // in push order: the last is on top
        std::vector<std::string> expected;  // from the top down; "<folder>" is the data folder
    };
    const Case cases[] = {
        {"both arguments", {"below", "setup.exe /S", kAppName}, {"no-path-option", "<folder>", "below"}},
        {"a path option", {"setup.exe /S path=D:\\M", kAppName}, {"written", "<folder>"}},
        {"the name only", {kAppName}, {"command-line-null", ""}},
        {"an empty stack", {}, {"command-line-null", ""}},
        {"a refused name", {"below", "setup.exe path=D:\\M", "..\\Escape"}, {"app-name-refused", "", "below"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Stack stack(GetParam().CharSize, kStringSize);
        for (const std::string& text : c.pushed)
            stack.Push(text);
        stack.Call(Function("Configure"));
        std::vector<std::string> expected = c.expected;
        for (std::string& text : expected)
            if (text == "<folder>")
                text = folder_;
        EXPECT_EQ(stack.Texts(), expected);
        RemoveFolder();
    }
}

// An NSIS variable holds string_size - 1 characters: a longer folder would
// overrun it and a cut one is another folder, so the empty text comes back.
TEST_P(NsisPluginStackTest, FolderThatDoesNotFitAVariableComesBackEmpty)
{
    const int length = static_cast<int>(folder_.size());
    struct Case {
        int stringSize;
        bool fits;
    };
    for (const Case c : {Case{length + 1, true}, Case{length, false}}) {
        SCOPED_TRACE(c.stringSize);
        Stack stack(GetParam().CharSize, c.stringSize);
        stack.Push("setup.exe");
        stack.Push(kAppName);
        stack.Call(Function("Configure"));
        const std::vector<std::string> expected = {"no-path-option", c.fits ? folder_ : ""};
        EXPECT_EQ(stack.Texts(), expected);
        RemoveFolder();
    }
}

TEST_P(NsisPluginStackTest, RegisterDataFolderPushesOneWord)
{
    TestSupport::RealVarnholtKey key;
    Stack stack(GetParam().CharSize, kStringSize);
    stack.Push("below");
    stack.Call(Function("RegisterDataFolder"));
    const std::vector<std::string> expected = {"stored", "below"};
    EXPECT_EQ(stack.Texts(), expected);
}

// RemoveConfiguration takes the name and pushes its outcome word; it removes
// index.dat and stale temporaries, and the folder only when that empties it.
TEST_P(NsisPluginStackTest, RemoveConfigurationTakesTheNameAndRemovesWhatConfigureWrote)
{
    for (const bool otherFile : {false, true}) {
        SCOPED_TRACE(otherFile ? "with a file of the user's" : "only what the plug-in wrote");
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr)) << folder_;
        MakeFile(folder_ + "\\index.dat");
        MakeFile(folder_ + "\\index.dat.7-1.tmp");
        if (otherFile)
            MakeFile(folder_ + "\\notes.txt");
        Stack stack(GetParam().CharSize, kStringSize);
        stack.Push("below");
        stack.Push(kAppName);
        stack.Call(Function("RemoveConfiguration"));
        const std::vector<std::string> expected = {otherFile ? "data-folder-kept" : "removed", "below"};
        EXPECT_EQ(stack.Texts(), expected);
        EXPECT_FALSE(Exists(folder_ + "\\index.dat"));
        EXPECT_FALSE(Exists(folder_ + "\\index.dat.7-1.tmp"));
        EXPECT_EQ(Exists(folder_), otherFile);
        EXPECT_EQ(Exists(folder_ + "\\notes.txt"), otherFile);
        RemoveFolder();
    }
}

// A value of HKLM\SOFTWARE\Varnholt\Quenby in one registry view
// (KEY_WOW64_32KEY or KEY_WOW64_64KEY), nullopt when it is not there.
std::optional<std::string> QuenbyValue(REGSAM view, const char* name = "DataFolder")
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return std::nullopt;
    char data[MAX_PATH] = "";
    DWORD size = sizeof data - 1;
    const LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(data);
}

void SetValue(REGSAM view, const char* name, const std::string& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", 0, nullptr, 0, KEY_SET_VALUE | view,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool InWow64()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// HKLM\SOFTWARE\Varnholt of the 64-bit view, removed when made and when
// destroyed (RealVarnholtKey clears the 32-bit one).
class Varnholt64 {
public:
    Varnholt64() { Remove(); }
    ~Varnholt64() { Remove(); }
    Varnholt64(const Varnholt64&) = delete;
    Varnholt64& operator=(const Varnholt64&) = delete;

private:
    static void Remove()
    {
        HKEY software = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &software) == ERROR_SUCCESS) {
            RegDeleteTreeA(software, "Varnholt");
            RegCloseKey(software);
        }
    }
};

// The uninstall of one application of several leaves the shared value; the
// last one's UnregisterDataFolder removes it from the 32-bit view, where
// the plug-in stored it, and only the value.
TEST_P(NsisPluginStackTest, DataFolderGoesOnlyWithUnregisterAndOnlyFromThe32BitView)
{
    TestSupport::RealVarnholtKey key;
    Varnholt64 key64;
    {
        Stack stack(GetParam().CharSize, kStringSize);
        stack.Call(Function("RegisterDataFolder"));
        ASSERT_EQ(stack.Texts(), std::vector<std::string>{"stored"});
    }
    const std::optional<std::string> stored = QuenbyValue(KEY_WOW64_32KEY);
    ASSERT_TRUE(stored);
    SetValue(KEY_WOW64_32KEY, "Other", "kept");
    // A value in the 64-bit view, as a 64-bit program of the vendor's might keep.
    const bool wow64 = InWow64();
    if (wow64)
        SetValue(KEY_WOW64_64KEY, "DataFolder", "64-bit view");

    {
        Stack stack(GetParam().CharSize, kStringSize);
        stack.Push("setup.exe path=D:\\M");
        stack.Push(kAppName);
        stack.Call(Function("Configure"));
        ASSERT_EQ(stack.Texts(), (std::vector<std::string>{"written", folder_}));
    }
    {
        Stack stack(GetParam().CharSize, kStringSize);
        stack.Push(kAppName);
        stack.Call(Function("RemoveConfiguration"));
        EXPECT_EQ(stack.Texts(), std::vector<std::string>{"removed"});
    }
    EXPECT_EQ(QuenbyValue(KEY_WOW64_32KEY), stored) << "RemoveConfiguration removed the shared value";

    for (const char* round : {"the value there", "the value gone already"}) {
        SCOPED_TRACE(round);
        Stack stack(GetParam().CharSize, kStringSize);
        stack.Push("below");
        stack.Call(Function("UnregisterDataFolder"));
        EXPECT_EQ(stack.Texts(), (std::vector<std::string>{"unregistered", "below"}));
        EXPECT_EQ(QuenbyValue(KEY_WOW64_32KEY), std::nullopt);
        EXPECT_EQ(QuenbyValue(KEY_WOW64_32KEY, "Other"), std::string("kept")) << "another value went too";
        if (wow64) {
            EXPECT_EQ(QuenbyValue(KEY_WOW64_64KEY), std::string("64-bit view")) << "deleted in the 64-bit view";
        }
    }
}

// index.dat's path must stay below MAX_PATH for the application's ANSI file
// API; a name that long is refused before any of its levels is made.
TEST_P(NsisPluginStackTest, ConfigureMakesNoFolderForANameTooLong)
{
    const std::string first = "Nsis Deep Level";
    std::string name = first;
    while (folder_.size() - std::strlen(kAppName) + name.size() + std::strlen("\\index.dat") < MAX_PATH)
        name += "\\Level";
    const std::string top = folder_.substr(0, folder_.size() - std::strlen(kAppName)) + first;
    struct Case {
        const char* commandLine;
        const char* word;
    };
    for (const Case c : {Case{"setup.exe path=D:\\M", "file-path-too-long"}, Case{"setup.exe /S", "no-path-option"}}) {
        SCOPED_TRACE(c.commandLine);
        Stack stack(GetParam().CharSize, kStringSize);
        stack.Push(c.commandLine);
        stack.Push(name);
        stack.Call(Function("Configure"));
        const std::vector<std::string> texts = stack.Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], c.word);
        EXPECT_FALSE(Exists(top)) << "a level of the name was made";
        RemoveDirectoryA(top.c_str());
    }
}

// The uninstall finds what Configure wrote when the common documents folder
// is configured in a form that is not normalised.
TEST_P(NsisPluginStackTest, RemoveConfigurationWorksWithAnUnnormalisedDocumentsFolder)
{
    ASSERT_EQ(TestSupport::CommonDocumentsFolder(), std::string("C:\\users\\Public\\Documents"))
        << "the prefix's default is assumed";
    for (const char* form : {"C:\\users\\Public\\..\\Public\\Documents", "C:/users/Public/Documents"}) {
        SCOPED_TRACE(form);
        TestSupport::CommonDocumentsRedirect redirected(TestSupport::Widen(form));
        {
            Stack stack(GetParam().CharSize, kStringSize);
            stack.Push("setup.exe path=D:\\Form");
            stack.Push(kAppName);
            stack.Call(Function("Configure"));
            ASSERT_EQ(stack.Texts().front(), "written");
        }
        MakeFile(folder_ + "\\index.dat.7-1.tmp");
        Stack stack(GetParam().CharSize, kStringSize);
        stack.Push(kAppName);
        stack.Call(Function("RemoveConfiguration"));
        EXPECT_EQ(stack.Texts(), std::vector<std::string>{"removed"});
        EXPECT_FALSE(Exists(folder_ + "\\index.dat"));
        EXPECT_FALSE(Exists(folder_ + "\\index.dat.7-1.tmp"));
        EXPECT_FALSE(Exists(folder_));
        RemoveFolder();
    }
}

TEST_P(NsisPluginStackTest, RemoveConfigurationLeavesARefusedNameAlone)
{
    // "..\<name>" names a folder beside the common documents folder.
    const std::string beside = folder_.substr(0, folder_.rfind('\\', folder_.rfind('\\') - 1)) + "\\" + kAppName;
    ASSERT_TRUE(CreateDirectoryA(beside.c_str(), nullptr)) << beside;
    MakeFile(beside + "\\index.dat");
    Stack stack(GetParam().CharSize, kStringSize);
    stack.Push(std::string("..\\") + kAppName);
    stack.Call(Function("RemoveConfiguration"));
    EXPECT_EQ(stack.Texts(), std::vector<std::string>{"app-name-refused"});
    EXPECT_TRUE(Exists(beside + "\\index.dat")) << "removed outside the common documents folder";
    DeleteFileA((beside + "\\index.dat").c_str());
    RemoveDirectoryA(beside.c_str());
}

INSTANTIATE_TEST_SUITE_P(Builds, NsisPluginStackTest, ::testing::ValuesIn(kBuilds),
                         [](const ::testing::TestParamInfo<Build>& build) {
                             return std::string(build.param.CharSize == 1 ? "Ansi" : "Unicode");
                         });

}  // namespace
