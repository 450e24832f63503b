/*
 * Checks the trimming functions: Trim strips the bytes of a set from both ends, TrimValid keeps
 * the span between the first and last byte of a set, and RemoveBlanks strips spaces and tabs.
 * Hand-written tables cover the special cases, and a sweep over many shapes of text compares the
 * results with the searches of std::string. Set sizes on both sides of four and ends around 16
 * bytes are chosen to reach the different ways of scanning. The list forms change their entries in
 * place and return the number of entries.
 */
#include "NStringTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

// The text may hold NUL bytes, but the set is a C string, so NUL can never be one of its members.
struct SetCase {
    std::string text;
    const char* set;
    std::string expected;
};

TEST(Trim, StripsSetBytesFromBothEndsOnly)
{
    // Only the ends are stripped: "edcXaYedcba" keeps its inner 'a' although that byte is in the
    // set. The runs of 15, 16, 17, 33 and 48 bytes lie around the block size and its multiples.
    const SetCase cases[] = {
        {"  ab  ", " ", "ab"},
        {"a  b", " ", "a  b"},
        {"   ", " ", ""},
        {"", " ", ""},
        {" \t ab\t ", " \t", "ab"},
        {"xxaxbxx", "x", "axb"},
        {"xyyxaxy", "yxxy", "a"},  // order and repetition in the set do not matter
        {"  ab  ", "", "  ab  "},  // empty set: nothing to strip
        {"", "", ""},
        {std::string("\0a\0", 3), " ", std::string("\0a\0", 3)},  // NUL is never a member
        {"\xff" "a\xff", "\xff", "a"},
        {"a", "a", ""},
        {"ba", "a", "b"},
        {"ab", "a", "b"},
        {"edcXaYedcba", "abcde", "XaY"},  // more than four members
        // Ends longer than the 16-byte blocks the scan takes at a time.
        {std::string(17, ' ') + "a b" + std::string(33, '\t'), " \t", "a b"},
        {std::string(16, ' ') + "a" + std::string(16, ' '), " ", "a"},
        {std::string(15, ' ') + "ab" + std::string(15, ' '), " ", "ab"},
        {std::string(48, ' '), " ", ""},
        {std::string(20, 'e') + "x" + std::string(40, 'a'), "abcde", "x"},
        {"x" + std::string(31, 'q') + "y", "q", "x" + std::string(31, 'q') + "y"},
        {"\t\t", "abc\t", ""},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE("[" + c.text + "] set [" + c.set + "]");
        EXPECT_EQ(NStringTool::Trim(c.text, c.set), c.expected);
    }
}

// The span as find_first_not_of and find_last_not_of give it (or _of for the
// wanted bytes), for every length of a text, of its ends and of the room
// behind it: texts that fit a string's inline buffer, that fill it exactly,
// that need one or two blocks of 16 from either end, and short texts in a
// large heap buffer.
TEST(Trim, AgreesWithFindFirstNotOfForEveryShapeOfText)
{
    // The three loops visit each split of up to 40 bytes into lead, middle and trail, 12341 in
    // all, and each is tried with two amounts of room.
    for (std::size_t size = 0; size <= 40; ++size) {
        for (std::size_t lead = 0; lead <= size; ++lead) {
            for (std::size_t trail = 0; lead + trail <= size; ++trail) {
                std::string text(size, 'q');
                // Blanks and tabs are mixed in both ends, so that trimming with a set of only one
                // of them has to stop inside an end.
                for (std::size_t i = 0; i < lead; ++i)
                    text[i] = i % 2 ? ' ' : '\t';
                for (std::size_t i = size - trail; i < size; ++i)
                    text[i] = i % 3 ? '\t' : ' ';
                // Three middle bytes are needed for the blank to have a 'q' on either side; with
                // fewer it would touch an end and be stripped.
                if (size - lead - trail > 2)
                    text[lead + 1] = ' ';  // a blank inside stays
                for (const std::size_t room : {std::size_t{0}, std::size_t{64}}) {
                    SCOPED_TRACE("size " + std::to_string(size) + " lead " + std::to_string(lead) + " trail " +
                                 std::to_string(trail) + " room " + std::to_string(room));
                    std::string held;
                    // The room is reserved before the text is assigned, since a string constructed
                    // from the text would not have it.
                    held.reserve(size + room);
                    held = text;
                    // The case without any other byte is handled apart, because substr throws when
                    // it starts at npos.
                    const std::size_t first = text.find_first_not_of(" \t");
                    const std::string stripped =
                        first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
                    EXPECT_EQ(NStringTool::Trim(held, " \t"), stripped);
                    // The string is given away here, so this has to be the last use of held. The
                    // members of the set are in the other order, which must not matter.
                    EXPECT_EQ(NStringTool::Trim(std::move(held), "\t "), stripped);
                    // With a lead of two bytes, a tab and then a blank, only the tab goes.
                    const std::size_t firstNotTab = text.find_first_not_of('\t');
                    EXPECT_EQ(NStringTool::Trim(text, "\t"),
                              firstNotTab == std::string::npos
                                  ? ""
                                  : text.substr(firstNotTab, text.find_last_not_of('\t') - firstNotTab + 1));
                    // 'z' does not occur in the text; it makes the set larger than one member
                    // without changing the span.
                    const std::size_t firstQ = text.find_first_of("qz");
                    const std::string wanted =
                        firstQ == std::string::npos ? "" : text.substr(firstQ, text.find_last_of("qz") - firstQ + 1);
                    EXPECT_EQ(NStringTool::TrimValid(text, "qz"), wanted);
                    std::vector<std::string> list(1);
                    list[0].reserve(size + room);
                    list[0] = text;
                    // The three additional members do not occur in the text, so the result
                    // expected for blank and tab still holds.
                    NStringTool::Trim(list, " \t\v\f\r");  // five members: the table
                    EXPECT_EQ(list[0], stripped);
                }
            }
        }
    }
}

TEST(TrimValid, KeepsTheSpanFromTheFirstToTheLastWantedByte)
{
    const char* const digits = "0123456789";
    // What lies between two wanted bytes is kept, as in "1--2". A text without a wanted byte gives
    // an empty result. The literal with NUL bytes is split because "\05" would be a single octal
    // escape.
    const SetCase cases[] = {
        {"--12a34--", digits, "12a34"},
        {"abc", digits, ""},
        {"7", digits, "7"},
        {"", digits, ""},
        {"a7", digits, "7"},
        {"7a", digits, "7"},
        {"1--2", digits, "1--2"},
        {"abc", "", ""},  // empty set: nothing is wanted
        {"", "", ""},
        {std::string("\0" "5\0", 3), digits, "5"},
        {" ab c ", "abc", "ab c"},  // four members or fewer
        {std::string(20, '-') + "1-2" + std::string(17, '-'), "12", "1-2"},
        {std::string(40, '-'), "12", ""},
        {std::string(18, '-') + "7" + std::string(30, '-'), digits, "7"},
        {" - ", "ab", ""},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE("[" + c.text + "] set [" + c.set + "]");
        EXPECT_EQ(NStringTool::TrimValid(c.text, c.set), c.expected);
    }
}

TEST(TrimList, TrimsEveryEntryInPlaceAndKeepsEmptyOnes)
{
    List list = {"  a ", "   ", "b", ""};
    // Entries that become empty stay in the list and are counted, so later indexes do not shift.
    EXPECT_EQ(NStringTool::Trim(list, " "), 4);
    EXPECT_EQ(list, (List{"a", "", "b", ""}));

    List empty;
    EXPECT_EQ(NStringTool::Trim(empty, " "), 0);
    EXPECT_TRUE(empty.empty());
}

TEST(TrimValidList, CutsEveryEntryToItsWantedSpanInPlace)
{
    List list = {"--12a34--", "abc", "7"};
    EXPECT_EQ(NStringTool::TrimValid(list, "0123456789"), 3);
    EXPECT_EQ(list, (List{"12a34", "", "7"}));

    List empty;
    EXPECT_EQ(NStringTool::TrimValid(empty, "0123456789"), 0);
    EXPECT_TRUE(empty.empty());
}

TEST(IsSpace, OnlySpaceAndTabAreBlanks)
{
    EXPECT_TRUE(NStringTool::IsSpace(' '));
    EXPECT_TRUE(NStringTool::IsSpace('\t'));
    // The cast makes the upper half of the values negative where char is signed, so those are
    // tested as well.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (c == ' ' || c == '\t')
            continue;
        SCOPED_TRACE(b);
        EXPECT_FALSE(NStringTool::IsSpace(c));
    }
}

TEST(RemoveBlanks, StripsBlanksFromBothEnds)
{
    struct Case {
        std::string text, expected;
    };
    // NUL is not a blank, so it ends the stripping on both sides and remains as a text of one
    // byte.
    const Case cases[] = {
        {"  ab  ", "ab"},
        {"ab ", "ab"},
        {" ab", "ab"},
        {" a ", "a"},
        {"\tab", "ab"},
        {" \t a b\t \t", "a b"},
        {"ab", "ab"},
        {"a  b", "a  b"},
        {"", ""},
        {"\r\nab\n", "\r\nab\n"},  // CR and LF are not blanks
        {std::string(" \0 ", 3), std::string("\0", 1)},
        {std::string(20, '\t') + "a" + std::string(17, ' '), "a"},  // ends beyond 16 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        // The copy is compared afterwards to show that the argument keeps its blanks and only the
        // result is stripped.
        const std::string before = c.text;
        EXPECT_EQ(NStringTool::RemoveBlanks(c.text), c.expected);
        EXPECT_EQ(c.text, before);
    }
}

TEST(RemoveBlanks, TextOfBlanksOnlyComesBackUnchangedWhereTrimEmptiesIt)
{
    for (const std::string& text : {std::string(" "), std::string("   "), std::string("\t\t"), std::string(" \t "), std::string(40, ' ')}) {
        SCOPED_TRACE("[" + text + "]");
        // A text of three blanks comes back as three blanks, so a caller cannot recognise a blank
        // text by an empty result.
        EXPECT_EQ(NStringTool::RemoveBlanks(text), text);
        EXPECT_EQ(NStringTool::Trim(text, " \t"), "");
    }
}

TEST(RemoveBlanks, AgreesWithTrimOnTextsHoldingANonBlank)
{
    // Each text holds at least one other byte; only on such texts do the two functions agree.
    for (const std::string text : {" a", "a ", "\ta b\t", " \t.\t ", "x"}) {
        SCOPED_TRACE("[" + text + "]");
        EXPECT_EQ(NStringTool::RemoveBlanks(text), NStringTool::Trim(text, " \t"));
    }
}

}  // namespace
