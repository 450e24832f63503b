/*
 * Pins down how the Split overloads cut a text: once into two strings, at each separator into a
 * list, and into a list with separators protected by quotes or by brackets. Most tables run a
 * row's text into a fresh list and pass the list and the returned count to ExpectPieces. List
 * results are appended and the return value is the size of the whole list, so separate tests start
 * from lists that hold entries. In the quote and bracket forms a '*' in the text comes out as the
 * separator, which is why many rows carry one.
 */
#include "NStringTool.h"
#include "SplitInternal.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    // The cut falls at the first '=' alone: "key=value=x" gives "key" and leaves "value=x" whole.
    // The last row gives its lengths explicitly, because a string built from a plain literal would
    // stop at the first NUL.
    const Case cases[] = {
        {"key=value=x", "key", "value=x"},
        {"=x", "", "x"},
        {"x=", "x", ""},
        {"=", "", ""},
        {std::string("a\0=b\0", 5), std::string("a\0", 2), std::string("b\0", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old contents show that a successful Split replaces both outputs, also where a part
        // is empty as in "=x".
        std::string first = "old1", second = "old2";
        EXPECT_TRUE(NStringTool::Split(c.text, first, second, '='));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(SplitTwoWay, AbsentSeparatorLeavesBothOutputsUntouched)
{
    // An empty text counts as one without the separator: false comes back, and the outputs are not
    // cleared.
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
    // The second part must be stored last; the other order would leave "left" here.
    EXPECT_TRUE(NStringTool::Split("left=right", both, both, '='));
    EXPECT_EQ(both, "right");
}

// One row of the list tables: the text and the exact pieces in order, empty ones included.
struct ListCase {
    std::string text;
    List pieces;
};

// Compares the entries added behind those in before, of which only the size is used. The size
// check is an ASSERT so that the iterator arithmetic below cannot run past the end when pieces are
// lacking. The result must be the size of the whole list, not the number of pieces added.
void ExpectPieces(const List& before, const List& after, const List& pieces, int result)
{
    ASSERT_EQ(after.size(), before.size() + pieces.size());
    EXPECT_EQ(result, static_cast<int>(after.size()));
    EXPECT_EQ(List(after.begin() + static_cast<long>(before.size()), after.end()), pieces);
}

TEST(SplitPlain, CutsAtEverySeparator)
{
    // A text with n separators gives n + 1 pieces, so "" gives one empty piece and "," gives two.
    // NUL and 0xFF are ordinary bytes.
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
    // Two held entries and two new ones make 4.
    EXPECT_EQ(NStringTool::Split("x,y", &list, ','), 4);
    EXPECT_EQ(list, (List{"p*q", "r", "x", "y"}));
}

// Texts past the 4 KiB sample take the paths that count ahead and reserve
// (short pieces) or do not (long pieces); the pieces must be the same.
TEST(SplitLongText, PiecesOfEveryLengthOnTextsBeyondTheSample)
{
    struct Case {
        const char* name;
        std::size_t inSample, after;  // piece lengths in the first 4 KiB and after them
    };
    const Case cases[] = {
        {"short pieces throughout", 3, 3},
        {"long pieces throughout", 200, 200},
        {"long pieces in the sample, short after", 200, 3},
        {"short pieces in the sample, long after", 3, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List expected;
        std::string text;
        while (text.size() < 20000) {
            // The length is chosen from the text's size before the piece is added, so the piece
            // that crosses 4096 bytes still has the length used in the sample.
            const std::size_t length = text.size() < 4096 ? c.inSample : c.after;
            // The letter changes with each piece, so that a lost piece or two swapped neighbours
            // show.
            std::string piece(length, static_cast<char>('a' + expected.size() % 26));
            if (expected.size() % 7 == 0)
                piece = "\"q r\"";  // quoted: one piece for the quote-aware form
            // The separator goes in front of each piece but the first; one at the end of the text
            // would add an empty piece.
            if (!text.empty())
                text += ' ';
            text += piece;
            expected.push_back(piece);
        }
        List quoted;
        EXPECT_EQ(NStringTool::Split(text, &quoted, ' ', '"'), static_cast<int>(expected.size()));
        EXPECT_EQ(quoted, expected);

        // The held entry makes the comparison start at index 1 and shows that a long text appends
        // as well.
        List plain = {"held"};
        NStringTool::Split(text, &plain, ' ');
        // The index moves on by one for an ordinary piece and by two for a quoted one, which the
        // plain form cuts at its inner blank.
        std::size_t at = 1;
        for (const std::string& piece : expected) {
            ASSERT_LT(at, plain.size());
            if (piece == "\"q r\"") {
                EXPECT_EQ(plain[at++], "\"q");
                ASSERT_LT(at, plain.size());
                EXPECT_EQ(plain[at++], "r\"");
            } else {
                EXPECT_EQ(plain[at++], piece);
            }
        }
        // Nothing may be left over behind the last expected piece.
        EXPECT_EQ(at, plain.size());
    }
}

TEST(SplitQuoted, SeparatorsInsideQuotesDoNotCut)
{
    // Quotes stay in the pieces and may open in the middle of one: in "x'y z'w v" only the second
    // blank cuts. A quote that is never closed protects the rest of the text. A '*' becomes a
    // blank but never cuts, so "a*b e" gives "a b" and "e".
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
    // With '*' as separator the quotes protect nothing: all three asterisks cut, and each quote
    // stays with its neighbour.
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
        // The quoted form turns '*' into the separator and the plain form does not. For "a*b,c"
        // they give "a,b" and "a*b" first, so the plain result is converted before the comparison.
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
    // The two asterisks protect the blank between 'b' and 'c', so only the last blank cuts.
    NStringTool::Split("a*b c*d e", &list, ' ', '*');
    EXPECT_EQ(list, (List{"a b c d", "e"}));
}

TEST(SplitQuoted, EntriesHeldBeforeTheCallStayAsTheyWere)
{
    List list = {"p*q", "*"};
    // Asterisks are replaced in the new pieces alone; the held "p*q" and "*" keep theirs.
    EXPECT_EQ(NStringTool::Split("\"a*b c\" d", &list, ' ', '"'), 4);
    EXPECT_EQ(list, (List{"p*q", "*", "\"a b c\"", "d"}));
}

TEST(SplitBracketed, SeparatorsInsideBracketsDoNotCutAndBracketsGo)
{
    // A separator cuts while the depth is 0 or below. In "f(a (b e)) x" the depth is 1 and then 2
    // at the inner blanks and back at 0 before the last one. In "a) b (e d" it goes to -1 and then
    // to 0, so each blank cuts.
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

// The depth wraps as a 32-bit two's complement counter: one opening bracket
// beyond the deepest positive depth gives -2^31, where separators cut again;
// one closing bracket below -2^31 gives the deepest positive depth. Starting
// there stands in for a text of 2^31 brackets; the splitting is the same code.
TEST(SplitBracketed, DepthWrapsAroundAtThe32BitLimits)
{
    struct Case {
        const char* name;
        std::uint32_t depth;
        std::string text;
        List pieces;
    };
    const Case cases[] = {
        {"deepest positive depth protects", 0x7FFFFFFFu, "a b", {"a b"}},
        {"one more opening wraps to -2^31", 0x7FFFFFFFu, "a(b c", {"ab", "c"}},
        {"-2^31 cuts", 0x80000000u, "a b", {"a", "b"}},
        {"one more closing wraps to the deepest positive depth", 0x80000000u, "a)b c", {"ab c"}},
        {"-1 cuts, one opening brings 0, which cuts", 0xFFFFFFFFu, "a (b c", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List list;
        // The internal function takes the starting depth, which the calls in the other tests do
        // not pass.
        const int result = NStringTool::Internal::SplitBracketed(c.text, &list, ' ', '(', ')', c.depth);
        ExpectPieces({}, list, c.pieces, result);
    }
}

TEST(SplitBracketed, SameOpeningAndClosingOnlyEverOpens)
{
    List list;
    // Each '|' raises the depth, since the byte is matched as an opening bracket first. The depth
    // is 2 at the last blank, which therefore stays.
    NStringTool::Split("a |b c| d", &list, ' ', '|', '|');
    EXPECT_EQ(list, (List{"a", "b c d"}));
}

TEST(SplitBracketed, BracketEqualToSeparatorNeverCuts)
{
    List opening, closing;
    // A byte that is both bracket and separator is treated as a bracket: it is dropped and does
    // not cut.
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
