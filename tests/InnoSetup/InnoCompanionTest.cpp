// The Inno Setup companion's exports called as Pascal Script calls them:
// __stdcall, UTF-16 strings in, the outcome word and the folder copied into
// buffers of the caller's. Checks what lands in those buffers and what is
// left alone (units preset to a sentinel); scripts/test-inno.sh runs the
// same DLL from real Inno Setup installers.
#include "RealVarnholtKey.h"
#include "RunProgram.h"
#include "ShellFolders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ConfigureFn = int(__stdcall*)(const wchar_t*, const wchar_t*, wchar_t*, int, wchar_t*, int);
using RegisterFn = int(__stdcall*)(HWND, wchar_t*, int);
using RemoveFn = int(__stdcall*)(const wchar_t*, wchar_t*, int);
using UnregisterFn = int(__stdcall*)(wchar_t*, int);

constexpr wchar_t kSentinel = 0xBDBD;
const std::wstring kAppName = L"Inno Companion Test";

// A caller's buffer: `size` units of the sentinel.
struct Buffer {
    explicit Buffer(std::size_t size) : Units(size, kSentinel) {}
    wchar_t* Data() { return Units.data(); }
    // The text before the first NUL; the whole buffer when none.
    std::wstring Text() const
    {
        std::wstring text;
        for (wchar_t unit : Units) {
            if (unit == L'\0')
                break;
            text += unit;
        }
        return text;
    }
    // How many units after the text's NUL still hold the sentinel.
    std::size_t UntouchedAfterText() const
    {
        std::size_t untouched = 0;
        for (std::size_t i = Text().size() + 1; i < Units.size(); ++i)
            untouched += Units[i] == kSentinel;
        return untouched;
    }
    std::vector<wchar_t> Units;
};

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t unit : text)
        narrow += unit < 0x80 ? static_cast<char>(unit) : '?';
    return narrow;
}

class InnoCompanionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = TestSupport::ProgramFolder() + "inno\\AdvancedEntrySilentInno.dll";
        module_ = LoadLibraryA(path.c_str());
        ASSERT_NE(module_, nullptr) << path << " did not load";
        configure_ = reinterpret_cast<ConfigureFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Configure")));
        register_ = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(GetProcAddress(module_, "RegisterDataFolder")));
        remove_ = reinterpret_cast<RemoveFn>(reinterpret_cast<void*>(GetProcAddress(module_, "RemoveConfiguration")));
        unregister_ =
            reinterpret_cast<UnregisterFn>(reinterpret_cast<void*>(GetProcAddress(module_, "UnregisterDataFolder")));
        ASSERT_TRUE(configure_ && register_ && remove_ && unregister_) << "an export is missing";
        const std::optional<std::string> documents = TestSupport::CommonDocumentsFolder();
        ASSERT_TRUE(documents) << "the common documents folder is not available";
        documents_ = std::wstring(documents->begin(), documents->end());
        folder_ = documents_ + L"\\" + kAppName;
        RemoveFolder(folder_);
    }
    void TearDown() override
    {
        RemoveFolder(folder_);
        if (module_)
            FreeLibrary(module_);
    }
    static void RemoveFolder(const std::wstring& folder)
    {
        for (const wchar_t* file : {L"index.dat", L"notes.txt"})
            DeleteFileW((folder + L"\\" + file).c_str());
        RemoveDirectoryW(folder.c_str());
    }
    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    HMODULE module_ = nullptr;
    ConfigureFn configure_ = nullptr;
    RegisterFn register_ = nullptr;
    RemoveFn remove_ = nullptr;
    UnregisterFn unregister_ = nullptr;
    std::wstring documents_;
    std::wstring folder_;
};

// The word and the folder, each with one NUL after it and nothing written
// beyond; the return value is the word's length.
TEST_F(InnoCompanionTest, ConfigureFillsBothBuffersUpToTheirNul)
{
    struct Case {
        const char* label;
        const wchar_t* commandLine;
        const wchar_t* word;
    };
    const Case cases[] = {
        {"a path option", L"\"C:\\setup.exe\" /VERYSILENT path=D:\\Course*Material", L"written"},
        {"as PowerShell quotes it", L"\"C:\\setup.exe\" \"path=D:\\Course Material\"", L"written"},
        {"no option", L"\"C:\\setup.exe\" /VERYSILENT", L"no-path-option"},
        {"a cleared option", L"\"C:\\setup.exe\" path=", L"path-cleared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Buffer outcome(64);
        Buffer folder(1024);
        const int length = configure_(kAppName.c_str(), c.commandLine, outcome.Data(), 64, folder.Data(), 1024);
        EXPECT_EQ(Narrow(outcome.Text()), Narrow(c.word));
        EXPECT_EQ(length, static_cast<int>(std::wstring(c.word).size()));
        EXPECT_EQ(outcome.UntouchedAfterText(), 64 - outcome.Text().size() - 1);
        EXPECT_EQ(Narrow(folder.Text()), Narrow(folder_));
        EXPECT_EQ(folder.UntouchedAfterText(), 1024 - folder.Text().size() - 1);
        EXPECT_TRUE(Exists(folder_)) << "the data folder was not made";
        EXPECT_EQ(Exists(folder_ + L"\\index.dat"), std::wstring(c.word) == L"written");
        RemoveFolder(folder_);
    }
}

// A buffer with no room for the text and its NUL gets "" (the word: 0 is
// returned); one of capacity 0, or none at all, is not touched.
TEST_F(InnoCompanionTest, BufferWithoutRoomGetsEmptyTextAndNoneIsLeftAlone)
{
    const int word = static_cast<int>(std::wstring(L"no-path-option").size());
    const int path = static_cast<int>(folder_.size());
    struct Case {
        const char* label;
        int outcomeCapacity;
        int folderCapacity;
        bool nullBuffers;
        int returned;
        const wchar_t* outcome;  // nullptr: all sentinel
        bool folderFits;
        bool folderUntouched;
    };
    const Case cases[] = {
        {"both just fit", word + 1, path + 1, false, word, L"no-path-option", true, false},
        {"one unit short each", word, path, false, 0, L"", false, false},
        {"capacity 1", 1, 1, false, 0, L"", false, false},
        {"capacity 0", 0, 0, false, 0, nullptr, false, true},
        {"a negative capacity", -5, -5, false, 0, nullptr, false, true},
        {"no buffers", 64, 1024, true, 0, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Buffer outcome(64);
        Buffer folder(1024);
        const int returned = configure_(kAppName.c_str(), L"setup.exe", c.nullBuffers ? nullptr : outcome.Data(),
                                        c.outcomeCapacity, c.nullBuffers ? nullptr : folder.Data(), c.folderCapacity);
        EXPECT_EQ(returned, c.returned);
        if (c.outcome)
            EXPECT_EQ(Narrow(outcome.Text()), Narrow(c.outcome));
        else
            EXPECT_EQ(outcome.Units, std::vector<wchar_t>(64, kSentinel));
        if (c.folderUntouched)
            EXPECT_EQ(folder.Units, std::vector<wchar_t>(1024, kSentinel));
        else
            EXPECT_EQ(Narrow(folder.Text()), c.folderFits ? Narrow(folder_) : "");
        EXPECT_TRUE(Exists(folder_)) << "the call did its work whatever the buffers";
        RemoveFolder(folder_);
    }
}

TEST_F(InnoCompanionTest, NilStringsGiveTheirWordsAndNoFolder)
{
    struct Case {
        const char* label;
        const wchar_t* appName;
        const wchar_t* commandLine;
        const char* word;
    };
    const Case cases[] = {
        {"no command line", kAppName.c_str(), nullptr, "command-line-null"},
        {"no name", nullptr, L"setup.exe path=D:\\M", "app-name-null"},
        {"neither", nullptr, nullptr, "command-line-null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Buffer outcome(64);
        Buffer folder(1024);
        configure_(c.appName, c.commandLine, outcome.Data(), 64, folder.Data(), 1024);
        EXPECT_EQ(Narrow(outcome.Text()), c.word);
        EXPECT_EQ(folder.Text(), L"");
        EXPECT_FALSE(Exists(folder_));
    }
    Buffer outcome(64);
    remove_(nullptr, outcome.Data(), 64);
    EXPECT_EQ(Narrow(outcome.Text()), "app-name-null");
}

// UTF-16 in and out: a name the ANSI code page may not spell comes back as
// it went in.
TEST_F(InnoCompanionTest, ConfigureTakesAndHandsBackUtf16)
{
    const std::wstring name = L"\x041A\x0443\x0440\x0441 \x00E9";  // "Курс é"
    const std::wstring expected = documents_ + L"\\" + name;
    Buffer outcome(64);
    Buffer folder(1024);
    configure_(name.c_str(), L"setup.exe path=D:\\Material", outcome.Data(), 64, folder.Data(), 1024);
    EXPECT_EQ(Narrow(outcome.Text()), "written");
    EXPECT_EQ(folder.Text(), expected);
    EXPECT_TRUE(Exists(expected + L"\\index.dat"));
    RemoveFolder(expected);
}

// Register stores DataFolder, Unregister deletes it and leaves the key.
TEST_F(InnoCompanionTest, RegisterAndUnregisterGiveTheirWords)
{
    TestSupport::RealVarnholtKey key;
    Buffer stored(64);
    EXPECT_EQ(register_(nullptr, stored.Data(), 64), 6);
    EXPECT_EQ(Narrow(stored.Text()), "stored");
    EXPECT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", "DataFolder", RRF_RT_REG_SZ, nullptr,
                           nullptr, nullptr),
              ERROR_SUCCESS);
    Buffer unregistered(64);
    EXPECT_EQ(unregister_(unregistered.Data(), 64), 12);
    EXPECT_EQ(Narrow(unregistered.Text()), "unregistered");
    EXPECT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby", "DataFolder", RRF_RT_ANY, nullptr,
                           nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(TestSupport::KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt\\Quenby")) << "the key went too";
}

TEST_F(InnoCompanionTest, RemoveConfigurationRemovesWhatConfigureMade)
{
    for (const bool userFile : {false, true}) {
        SCOPED_TRACE(userFile ? "with a file of the user's" : "only what the DLL wrote");
        Buffer outcome(64);
        Buffer folder(1024);
        configure_(kAppName.c_str(), L"setup.exe path=D:\\M", outcome.Data(), 64, folder.Data(), 1024);
        ASSERT_EQ(Narrow(outcome.Text()), "written");
        if (userFile) {
            const HANDLE file = CreateFileW((folder_ + L"\\notes.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
        }
        Buffer removed(64);
        remove_(kAppName.c_str(), removed.Data(), 64);
        EXPECT_EQ(Narrow(removed.Text()), userFile ? "data-folder-kept" : "removed");
        EXPECT_FALSE(Exists(folder_ + L"\\index.dat"));
        EXPECT_EQ(Exists(folder_ + L"\\notes.txt"), userFile);
        RemoveFolder(folder_);
    }
}

}  // namespace
