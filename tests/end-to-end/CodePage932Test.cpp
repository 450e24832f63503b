// The exports under the ANSI code page 932 (LC_ALL=ja_JP.UTF-8), a code page
// of one- and two-byte characters whose second byte may be 0x5C, the
// backslash: an application name is text of that code page or no name, and
// the MAX_PATH limit counts characters, not bytes.
#include "CodePageSuite.h"

#include <gtest/gtest.h>

namespace {

using CodePage::CallsHanding;
using CodePage::CallsWithoutFolder;
using CodePage::FolderCase;
using CodePage::IndexBytes;
using TestSupport::MakeFolder;
using TestSupport::Utf8;

class CodePage932 : public CodePage::CodePageTest {
protected:
    CodePage932() : CodePageTest(932, L"C:\\codepage-932") {}
};

// With the common documents folder at <base>\docs.
class CodePage932Names : public CodePage932 {
protected:
    void SetUp() override
    {
        CodePage932::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        MakeFolder(documents_);
        PointCommonDocumentsAt(documents_);
    }

    // Makes every level of `appName` below the documents folder.
    void MakeAppFolders(const std::wstring& appName) const
    {
        for (std::size_t end = appName.find(L'\\'); end != std::wstring::npos; end = appName.find(L'\\', end + 1))
            MakeFolder(documents_ + L"\\" + appName.substr(0, end));
        MakeFolder(documents_ + L"\\" + appName);
    }
    // Empties the documents folder again.
    void ClearDocuments() const
    {
        ASSERT_TRUE(TestSupport::RemoveTree(documents_));
        MakeFolder(documents_);
    }

    const std::wstring documents_ = Below(L"docs");
};

TEST_F(CodePage932, ProgramsItStartsRunUnderTheSameCodePage)
{
    ExpectLocaleInForce();
}

const FolderCase kFolders[] = {
    {"Cyrillic, which this code page spells", L"Документы", true, nullptr},
    {"Japanese", L"共有文書", true, nullptr},
    {"a with diaeresis, which best fit spells a", L"Dokumente-ä", false, L"Dokumente-a"},
    {"l with stroke", L"Dokumenty-ł", false, nullptr},
};

TEST_F(CodePage932, AdvancedEntryHandsOnlyAFolderTheCodePageSpells)
{
    for (const FolderCase& folder : kFolders)
        ExpectAdvancedEntryFor(folder);
}

TEST_F(CodePage932, EntryPoint0StoresOnlyAFolderTheCodePageSpells)
{
    for (const FolderCase& folder : kFolders)
        ExpectEntryPoint0For(folder);
}

// A lead byte at the end of a level takes the backslash that follows it as
// its second byte: "<95>" + "\index.dat" reads as 表index.dat, a file in the
// parent folder.
TEST_F(CodePage932Names, AppNameThatIsNoTextOfTheCodePageGetsNoFolderAndNoFile)
{
    struct Case {
        const char* what;
        std::string appName;
        const wchar_t* vendor;     // made first, below the documents folder; null: none
        const wchar_t* misplaced;  // where the file lands when the name is taken as it is; null: nowhere
    };
    const Case cases[] = {
        {"a lone lead byte", "\x95", nullptr, L"表index.dat"},
        {"a name ending in a lead byte", "App\x95", nullptr, L"App表index.dat"},
        {"a Japanese name ending in a lead byte", "\x95\x5C\x8E\xA6\x95", nullptr, L"表示表index.dat"},
        {"the application level of Vendor\\App ending in a lead byte", "Vendor\\App\x95", L"Vendor",
         L"Vendor\\App表index.dat"},
        {"a lead byte before a byte that cannot follow it", "Ab\x81!", nullptr, nullptr},
    };
    const std::string commandLine = "setup.exe path=D:\\M";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(TestSupport::FromCodePage(c.appName, codePage_)) << "the case is valid text";
        if (c.vendor)
            MakeFolder(documents_ + L"\\" + c.vendor);
        const TestSupport::Tree before = Snapshot();
        const CodePage::StandInRun run = CallAdvancedEntry(commandLine, c.appName);
        EXPECT_EQ(run.calls, CallsWithoutFolder(commandLine, c.appName)) << run.output;
        if (c.misplaced) {
            EXPECT_FALSE(TestSupport::PathExists(documents_ + L"\\" + c.misplaced)) << Utf8(c.misplaced) << " was written";
        }
        EXPECT_EQ(TestSupport::TreeChanges(before, Snapshot()), "") << "the plug-in or the stand-in wrote:\n"
                                                                    << run.output;
        ClearDocuments();
    }
}

TEST_F(CodePage932Names, JapaneseAppNameGetsItsFolderAndFile)
{
    struct Case {
        const char* what;
        const wchar_t* appName;
        const wchar_t* vendor;  // made first; null: none
    };
    const Case cases[] = {
        {"a second byte 0x5C, the backslash in ASCII", L"表示", nullptr},
        {"katakana and kanji", L"日本語アプリ", nullptr},
        {"Vendor\\App, both levels with a second byte 0x5C", L"ソフト\\表示", L"ソフト"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string appName = Spelled(c.appName);
        const std::string materialPath = Spelled(L"D:\\表\\教材");
        const std::string commandLine = "setup.exe path=" + materialPath;
        if (c.vendor)
            MakeFolder(documents_ + L"\\" + c.vendor);
        TestSupport::Tree expected = Snapshot();

        const CodePage::StandInRun run = CallAdvancedEntry(commandLine, appName);
        EXPECT_EQ(run.calls, CallsHanding(commandLine, appName, Spelled(documents_) + "\\" + appName)) << run.output;
        const std::wstring dataFolder = documents_ + L"\\" + c.appName;
        EXPECT_EQ(TestSupport::ReadFileBytes(dataFolder + L"\\index.dat"), IndexBytes(materialPath));
        expected[std::wstring(L"docs\\") + c.appName] = "<folder>";
        expected[std::wstring(L"docs\\") + c.appName + L"\\index.dat"] = IndexBytes(materialPath);
        EXPECT_EQ(TestSupport::TreeChanges(expected, Snapshot()), "") << "the tree differs from the one expected";
        ClearDocuments();
    }
}

// An application name of `length` characters whose first `doubleByte`
// letters are あ (two bytes in code page 932, three in UTF-8) and the rest
// 'a', in levels of at most 80 letters, so that each level's name fits the
// 255 bytes that Linux allows.
std::wstring LongAppName(std::size_t length, std::size_t doubleByte)
{
    const std::size_t levels = (length + 81) / 81;
    const std::size_t letters = length - (levels - 1);
    std::wstring name;
    std::size_t placed = 0;
    for (std::size_t level = 0; level < levels; ++level) {
        if (level > 0)
            name += L'\\';
        const std::size_t count = letters / levels + (level < letters % levels ? 1 : 0);
        for (std::size_t i = 0; i < count; ++i, ++placed)
            name += placed < doubleByte ? L'あ' : L'a';
    }
    return name;
}

// Windows counts the limit of 260 in characters, the NUL included, whatever
// bytes the ANSI code page gives them.
TEST_F(CodePage932Names, FilePathLimitCountsCharactersNotBytes)
{
    struct Case {
        const char* what;
        std::size_t characters;  // of <data folder>\index.dat
        std::size_t doubleByte;
        std::size_t bytes;  // of the same path in code page 932
        bool written;
    };
    const Case cases[] = {
        {"157 characters in 277 bytes", 157, 120, 277, true},
        {"259 characters in 259 bytes", 259, 0, 259, true},
        {"259 characters in 379 bytes", 259, 120, 379, true},
        {"260 characters in 260 bytes", 260, 0, 260, false},
        {"260 characters in 380 bytes", 260, 120, 380, false},
    };
    const std::string commandLine = "setup.exe path=D:\\M";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring appName = LongAppName(c.characters - documents_.size() - 11, c.doubleByte);
        const std::wstring dataFolder = documents_ + L"\\" + appName;
        const std::wstring file = dataFolder + L"\\index.dat";
        ASSERT_EQ(file.size(), c.characters);
        ASSERT_EQ(Spelled(file).size(), c.bytes);
        MakeAppFolders(appName);

        const CodePage::StandInRun run = CallAdvancedEntry(commandLine, Spelled(appName));
        EXPECT_EQ(run.calls, CallsHanding(commandLine, Spelled(appName), Spelled(dataFolder))) << run.output;
        TestSupport::Tree expected;
        if (c.written)
            expected[L"index.dat"] = IndexBytes("D:\\M");
        EXPECT_EQ(TestSupport::TreeChanges(expected, TestSupport::ListTree(dataFolder)), "")
            << (c.written ? "index.dat was not written as expected" : "a file was written");
        ClearDocuments();
    }
}

}  // namespace
