/*
 * Checks the functions that shorten a text at a mark or by a count, the ordering of two strings,
 * and two umlaut functions that change nothing. Tables of inputs and expected results drive most
 * tests, and the traces put texts in brackets so that empty ones and blanks can be seen. The
 * shortening functions work on the full length of a string, NUL bytes included, while
 * CompareStrings stops at the first NUL.
 */
#include "NStringTool.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

namespace {

struct Case {
    std::string text, expected;
};

TEST(RemoveExtension, DropsEverythingFromTheLastDot)
{
    // The last dot goes along with what follows it, so ".." gives "." and ".x" gives an empty
    // text. Without a dot the text comes back whole.
    const Case cases[] = {
        {"a.b.c", "a.b"},
        {"report.txt", "report"},
        {".x", ""},
        {"x.", "x"},
        {".", ""},
        {"..", "."},
        {"noext", "noext"},
        {"", ""},
        {"dir.d\\file", "dir"},  // path separators do not stop the search
        {"dir.d/file", "dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        EXPECT_EQ(NStringTool::RemoveExtension(c.text), c.expected);
    }
}

TEST(Cut, DropsEverythingFromTheLastMark)
{
    const Case cases[] = {
        {"a/b/c", "a/b"},
        {"/a", ""},
        {"a/", "a"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        EXPECT_EQ(NStringTool::Cut(c.text, '/'), c.expected);
    }
}

TEST(Cut, AnyByteServesAsMark)
{
    EXPECT_EQ(NStringTool::Cut(std::string("a\0b\0c", 5), '\0'), std::string("a\0b", 3));
    // The literal is written in two parts because a 'b' directly after \xff would be read as
    // another hexadecimal digit.
    EXPECT_EQ(NStringTool::Cut("a\xff" "b", '\xff'), "a");
    // The terminator behind the text is not found as a mark, so the text stays whole.
    EXPECT_EQ(NStringTool::Cut("abc", '\0'), "abc");
}

TEST(Cut, WithTheDotGivesWhatRemoveExtensionGives)
{
    for (const std::string text : {"a.b.c", ".x", "x.", ".", "noext", "", "dir.d\\file"}) {
        SCOPED_TRACE("[" + text + "]");
        EXPECT_EQ(NStringTool::Cut(text, '.'), NStringTool::RemoveExtension(text));
    }
}

// One row for First, Last and the test of counts out of range, which does not look at expected.
struct CountCase {
    std::string text;
    int count;
    std::string expected;
};

TEST(First, DropsTheFirstCountBytes)
{
    // The count is the number of bytes dropped, not kept: 2 of "abcdef" leaves "cdef". A count
    // equal to the length is allowed and gives an empty text.
    const CountCase cases[] = {
        {"abcdef", 2, "cdef"},
        {"abcdef", 0, "abcdef"},
        {"abcdef", 6, ""},
        {"", 0, ""},
        {std::string("\0a", 2), 1, "a"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE("[" + c.text + "] " + std::to_string(c.count));
        EXPECT_EQ(NStringTool::First(c.text, c.count), c.expected);
    }
}

TEST(Last, KeepsTheLastCountBytes)
{
    // Here the count is the number of bytes kept, so 0 gives an empty text and the full length
    // gives the whole text.
    const CountCase cases[] = {
        {"abcdef", 2, "ef"},
        {"abcdef", 0, ""},
        {"abcdef", 6, "abcdef"},
        {"", 0, ""},
        {std::string("a\0", 2), 1, std::string("\0", 1)},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE("[" + c.text + "] " + std::to_string(c.count));
        EXPECT_EQ(NStringTool::Last(c.text, c.count), c.expected);
    }
}

TEST(FirstAndLast, CountBeyondTheLengthThrowsOutOfRange)
{
    // Negative counts must be refused like large ones. INT_MIN has no positive counterpart in an
    // int, so a check that negated the count would overflow on it.
    const CountCase cases[] = {
        {"abcdef", 7, ""},
        {"abcdef", -1, ""},
        {"abcdef", INT_MIN, ""},
        {"abcdef", INT_MAX, ""},
        {"", 1, ""},
        {"", -1, ""},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE("[" + c.text + "] " + std::to_string(c.count));
        EXPECT_THROW(NStringTool::First(c.text, c.count), std::out_of_range);
        EXPECT_THROW(NStringTool::Last(c.text, c.count), std::out_of_range);
    }
}

TEST(CompareStrings, TrueWhenLeftSortsBeforeOrEqualsRight)
{
    struct CompareCase {
        std::string left, right;
        bool expected;
    };
    // This is not the order of std::string or strcmp: for "abc" and "ab" the end of the right
    // string counts as greater than 'c', so the result is true. Sorting code that relies on it
    // would change its order if the comparison were replaced by a standard one.
    const CompareCase cases[] = {
        {"abc", "abc", true},
        {"", "", true},
        {"abc", "abd", true},
        {"abd", "abc", false},
        {"abc", "ab", true},  // a string sorts after the longer strings that begin with it
        {"ab", "abc", false},
        {"a", "", true},
        {"", "a", false},
        {"B", "a", true},  // no case folding: 'B' is 0x42, 'a' 0x61
        {"a", "B", false},
        // Bytes compare as signed: E4 is -28, 80 is -128, FF is -1.
        {"\xE4", "a", true},
        {"a", "\xE4", false},
        {"\x80", "\xFF", true},
        {"\xFF", "\x80", false},
        {"\xFF", "\x01", true},
        {"\x7F", "\x80", false},
        // Each string ends at its first NUL.
        {std::string("a\0x", 3), std::string("a\0y", 3), true},
        {std::string("a\0y", 3), std::string("a\0x", 3), true},
        {std::string("a\0y", 3), "a", true},
        {"a", std::string("a\0y", 3), true},
        {std::string("\0a", 2), "", true},
        {"", std::string("\0a", 2), true},
        {std::string("\0a", 2), "b", false},
    };
    for (const CompareCase& c : cases) {
        // The flag has no influence: each row expects the same result for both values.
        for (const bool flag : {false, true}) {
            SCOPED_TRACE("[" + c.left + "] [" + c.right + "] flag " + std::to_string(flag));
            EXPECT_EQ(NStringTool::CompareStrings(c.left, c.right, flag), c.expected);
        }
    }
}

TEST(FilterUmlaut, ReturnsTheTextByteForByte)
{
    for (const std::string& text : {std::string("A\xE4\xF6\xFC"), std::string(), std::string("a\0b", 3)}) {
        EXPECT_EQ(NStringTool::FilterUmlaut(text), text);
    }
}

TEST(RemoveUmlaut, LeavesTheBufferAsItWas)
{
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        // The byte behind the NUL shows whether anything past the end of the text is written.
        char buffer[] = {'\xE4', '\xF6', '\xFC', '\0', '\xBD'};
        NStringTool::RemoveUmlaut(buffer, flag);
        // The explicit length of 5 makes the comparison cover the NUL and the byte behind it.
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("\xE4\xF6\xFC\0\xBD", 5));
    }
}

}  // namespace
