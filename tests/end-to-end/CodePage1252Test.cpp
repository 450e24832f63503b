// The exports under the ANSI code page 1252 (LC_ALL=de_DE.UTF-8): a common
// documents folder whose name the code page spells works as any other; one it
// cannot spell, or spells only by best fit, is no folder at all, since the
// name the ANSI API would give leads somewhere else.
#include "CodePageSuite.h"

#include <gtest/gtest.h>

namespace {

using CodePage::FolderCase;

class CodePage1252 : public CodePage::CodePageTest {
protected:
    CodePage1252() : CodePageTest(1252, L"C:\\codepage-1252") {}
};

const FolderCase kFolders[] = {
    {"Cyrillic", L"Документы", false, nullptr},
    {"Chinese", L"共有文書", false, nullptr},
    {"l with stroke, which best fit spells l", L"Dokumenty-ł", false, L"Dokumenty-l"},
    {"a with diaeresis", L"Dokumente-ä", true, nullptr},
    {"the euro sign, 0x80 in this code page", L"Preis-€", true, nullptr},
};

TEST_F(CodePage1252, ProgramsItStartsRunUnderTheSameCodePage)
{
    ExpectLocaleInForce();
}

TEST_F(CodePage1252, AdvancedEntryHandsOnlyAFolderTheCodePageSpells)
{
    for (const FolderCase& folder : kFolders)
        ExpectAdvancedEntryFor(folder);
}

TEST_F(CodePage1252, EntryPoint0StoresOnlyAFolderTheCodePageSpells)
{
    for (const FolderCase& folder : kFolders)
        ExpectEntryPoint0For(folder);
}

}  // namespace
