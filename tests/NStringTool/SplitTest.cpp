#include "NStringTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

TEST(SplitTwoWay, CutsAtTheFirstSeparator)
{
    struct Case {
        std::string text;
        std::string first, second;
    };
    const Case cases[] = {
        {"key=value=x", "key", "value=x"},
        {"=x", "", "x"},
        {"x=", "x", ""},
        {"=", "", ""},
        {std::string("a\0=b\0", 5), std::string("a\0", 2), std::string("b\0", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string first = "old1", second = "old2";
        EXPECT_TRUE(NStringTool::Split(c.text, first, second, '='));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(SplitTwoWay, AbsentSeparatorLeavesBothOutputsUntouched)
{
    for (const std::string text : {"abc", ""}) {
        SCOPED_TRACE(text);
        std::string first = "old1", second = "old2";
        EXPECT_FALSE(NStringTool::Split(text, first, second, '='));
        EXPECT_EQ(first, "old1");
        EXPECT_EQ(second, "old2");
    }
}

TEST(SplitTwoWay, OneStringForBothOutputsEndsWithTheSecondPart)
{
    std::string both;
    EXPECT_TRUE(NStringTool::Split("left=right", both, both, '='));
    EXPECT_EQ(both, "right");
}

struct ListCase {
    std::string text;
    List pieces;
};

void ExpectPieces(const List& before, const List& after, const List& pieces, int result)
{
    ASSERT_EQ(after.size(), before.size() + pieces.size());
    EXPECT_EQ(result, static_cast<int>(after.size()));
    EXPECT_EQ(List(after.begin() + static_cast<long>(before.size()), after.end()), pieces);
}

TEST(SplitPlain, CutsAtEverySeparator)
{
    const ListCase cases[] = {
        {"a,b", {"a", "b"}},
        {",a,", {"", "a", ""}},
        {"a,,b", {"a", "", "b"}},
        {"abc", {"abc"}},
        {"", {""}},
        {",", {"", ""}},
        {std::string("\0,\xff", 3), {std::string("\0", 1), "\xff"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        List list;
        const int result = NStringTool::Split(c.text, &list, ',');
        ExpectPieces({}, list, c.pieces, result);
    }
}

TEST(SplitPlain, AppendsToAListThatHoldsEntries)
{
    List list = {"p*q", "r"};
    EXPECT_EQ(NStringTool::Split("x,y", &list, ','), 4);
    EXPECT_EQ(list, (List{"p*q", "r", "x", "y"}));
}

TEST(SplitQuoted, SeparatorsInsideQuotesDoNotCut)
{
    const ListCase cases[] = {
        {"a 'b e' d", {"a", "'b e'", "d"}},
        {"x'y z'w v", {"x'y z'w", "v"}},
        {"a 'b e d", {"a", "'b e d"}},
        {"a*b e", {"a b", "e"}},
        {"'*'", {"' '"}},
        {"a  b", {"a", "", "b"}},
        {"", {""}},
        {"''", {"''"}},
        {"a\tb c", {"a\tb", "c"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        List list;
        const int result = NStringTool::Split(c.text, &list, ' ', '\'');
        ExpectPieces({}, list, c.pieces, result);
    }
}

TEST(SplitQuoted, AsteriskSeparatorCutsInsideQuotesToo)
{
    List list;
    EXPECT_EQ(NStringTool::Split("a*'b*c'*d", &list, '*', '\''), 4);
    EXPECT_EQ(list, (List{"a", "'b", "c'", "d"}));
}

TEST(SplitQuoted, QuoteEqualToSeparatorGivesThePlainPieces)
{
    for (const std::string text : {"a,b,,c", ",x,", "", "a*b,c"}) {
        SCOPED_TRACE(text);
        List quoted, plain;
        NStringTool::Split(text, &quoted, ',', ',');
        NStringTool::Split(text, &plain, ',');
        for (std::string& piece : plain)
            for (char& c : piece)
                if (c == '*')
                    c = ',';
        EXPECT_EQ(quoted, plain);
    }
}

TEST(SplitQuoted, AsteriskAsQuoteComesOutAsSeparator)
{
    // The quote bytes themselves are '*' and so are restored like any other.
    List list;
    NStringTool::Split("a*b c*d e", &list, ' ', '*');
    EXPECT_EQ(list, (List{"a b c d", "e"}));
}

TEST(SplitQuoted, EntriesHeldBeforeTheCallStayAsTheyWere)
{
    List list = {"p*q", "*"};
    EXPECT_EQ(NStringTool::Split("\"a*b c\" d", &list, ' ', '"'), 4);
    EXPECT_EQ(list, (List{"p*q", "*", "\"a b c\"", "d"}));
}

TEST(SplitBracketed, SeparatorsInsideBracketsDoNotCutAndBracketsGo)
{
    const ListCase cases[] = {
        {"a (b e) d", {"a", "b e", "d"}},
        {"f(a (b e)) x", {"fa b e", "x"}},
        {"a (b e", {"a", "b e"}},
        {"a) b (e d", {"a", "b", "e", "d"}},
        {"(a*b) c*d", {"a b", "c d"}},
        {"()", {""}},
        {"", {""}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        List list;
        const int result = NStringTool::Split(c.text, &list, ' ', '(', ')');
        ExpectPieces({}, list, c.pieces, result);
    }
}

TEST(SplitBracketed, SameOpeningAndClosingOnlyEverOpens)
{
    List list;
    NStringTool::Split("a |b c| d", &list, ' ', '|', '|');
    EXPECT_EQ(list, (List{"a", "b c d"}));
}

TEST(SplitBracketed, BracketEqualToSeparatorNeverCuts)
{
    List opening, closing;
    NStringTool::Split("a b)c d", &opening, ' ', ' ', ')');
    EXPECT_EQ(opening, (List{"abcd"}));
    NStringTool::Split("a b c", &closing, ' ', '(', ' ');
    EXPECT_EQ(closing, (List{"abc"}));
}

TEST(SplitBracketed, EntriesHeldBeforeTheCallStayAsTheyWere)
{
    List list = {"p*q"};
    EXPECT_EQ(NStringTool::Split("(x y) z", &list, ' ', '(', ')'), 3);
    EXPECT_EQ(list, (List{"p*q", "x y", "z"}));
}

}  // namespace
