#include "Outcome.h"

#include "CoreText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using AdvancedEntrySilent::Outcome;
using AdvancedEntrySilent::OutcomeWord;
using AdvancedEntrySilent::Verdict;

// Memory never runs out here: a call that reports it fails the test.
Verdict Say(Outcome outcome, const std::string& detail)
{
    Verdict verdict;
    verdict.Outcome = outcome;
    EXPECT_TRUE(verdict.Detail.Assign(detail));
    return verdict;
}

std::string OutcomeLine(const char* product, const char* version, const char* exportName, const Verdict& verdict)
{
    AdvancedEntrySilent::Text line;
    EXPECT_TRUE(AdvancedEntrySilent::OutcomeLine(product, version, exportName, verdict, line));
    return TestSupport::AsString(line);
}

// Each outcome has a word of its own, made of lower-case letters and hyphens.
TEST(Outcome, EveryOutcomeHasItsOwnWord)
{
    std::set<std::string> words;
    const int last = static_cast<int>(Outcome::RegistrationKept);
    for (int value = 0; value <= last; ++value) {
        const std::string word = OutcomeWord(static_cast<Outcome>(value));
        SCOPED_TRACE(value);
        EXPECT_NE(word, "unknown");
        EXPECT_FALSE(word.empty());
        EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos) << word;
        EXPECT_TRUE(words.insert(word).second) << word << " twice";
    }
    EXPECT_STREQ(OutcomeWord(Outcome::Written), "written");
    EXPECT_STREQ(OutcomeWord(Outcome::Stored), "stored");
}

TEST(Outcome, OneLineInTheToldForm)
{
    struct Case {
        Verdict verdict;
        const char* line;
    };
    const Case cases[] = {
        {Say(Outcome::Written, "C:\\Docs\\App"), "P 1.2.3: AdvancedEntry: written: C:\\Docs\\App"},
        {Say(Outcome::TableNull, ""), "P 1.2.3: AdvancedEntry: table-null"},  // no detail, no colon
        {Say(Outcome::AppNameRefused, "a '..' level"), "P 1.2.3: AdvancedEntry: app-name-refused: a '..' level"},
        // Control characters would break the line or hide a part of it.
        {Say(Outcome::Written, "C:\\A\r\nB\tC\x01\x1f\x7f"), "P 1.2.3: AdvancedEntry: written: C:\\A??B?C???"},
        // Bytes above 0x7F are text of the code page and stay.
        {Say(Outcome::Written, "C:\\\xC4rger"), "P 1.2.3: AdvancedEntry: written: C:\\\xC4rger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(OutcomeLine("P", "1.2.3", "AdvancedEntry", c.verdict), c.line);
    }
    // A NUL inside the detail cannot end the line early for OutputDebugStringA.
    const std::string line = OutcomeLine("P", "1", "EntryPoint0", Say(Outcome::Stored, std::string("a\0b", 3)));
    EXPECT_EQ(line, "P 1: EntryPoint0: stored: a?b");
}

}  // namespace
