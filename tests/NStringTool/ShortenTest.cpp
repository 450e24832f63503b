/*
 * Table tests for two functions that cut a text and append a suffix: Shorten counts bytes,
 * ShortenUtf8 counts characters. Both append the suffix as soon as the text reaches the limit,
 * even when nothing is cut off. They part at limit 0, where Shorten gives the suffix alone and
 * ShortenUtf8 returns the text unchanged. The last test ties the two together on ASCII.
 */
#include "NStringTool.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The limit is in bytes or characters, depending on the function under test; expected includes the
// suffix "~".
struct Case {
    std::string text;
    int limit;
    std::string expected;
};

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // A char of 0xC3 is negative where char is signed, and shifting it would give a negative
        // index into digits.
        const unsigned char b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

TEST(Shorten, CutsAfterLimitBytesAndAppendsTheSuffix)
{
    // Literals are split, as in "\xC3\xA4" "b", because b is a hex digit and would otherwise
    // become part of the escape.
    const Case cases[] = {
        {"abcdef", 3, "abc~"},
        {"abc", 3, "abc~"},  // nothing cut, suffix still appended
        {"ab", 3, "ab"},
        {"abc", 0, "~"},
        {"", 0, "~"},
        {"", 1, ""},
        {"abc", -1, "abc"},
        {"abc", INT_MIN, "abc"},
        {"abc", INT_MAX, "abc"},
        {"\xC3\xA4" "b", 1, "\xC3~"},  // may cut inside a character
        {std::string("a\0b", 3), 2, std::string("a\0~", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.text) + "limit " + std::to_string(c.limit));
        EXPECT_EQ(NStringTool::Shorten(c.text, "~", c.limit), c.expected);
    }
}

TEST(Shorten, SuffixIsAppendedAsItStands)
{
    EXPECT_EQ(NStringTool::Shorten("abcdef", "", 3), "abc");
    EXPECT_EQ(NStringTool::Shorten("abcdef", "...", 2), "ab...");
    EXPECT_EQ(NStringTool::Shorten("abcdef", std::string("\0\xff", 2), 1), std::string("a\0\xff", 3));
}

TEST(ShortenUtf8, CutsAfterLimitCharactersAndAppendsTheSuffix)
{
    // The lead byte alone sets the length: C3 stands for two bytes, E2 for three, F0 for four. So
    // "\xC3" "ab" at limit 1 keeps C3 and a as one character and drops b.
    const Case cases[] = {
        {"abcdef", 3, "abc~"},
        {"abc", 3, "abc~"},
        {"ab", 3, "ab"},
        {"abc", 0, "abc"},
        {"abc", -5, "abc"},
        {"abc", INT_MIN, "abc"},
        {"", 2, ""},
        {"", 0, ""},
        {"\xC3\xA4" "bc", 2, "\xC3\xA4" "b~"},
        {"\xC3\xA4", 1, "\xC3\xA4~"},
        {"\xC3\xA4", 2, "\xC3\xA4"},  // one character only
        {"a\xE2\x82\xAC" "b", 2, "a\xE2\x82\xAC~"},
        {"\xF0\x9F\x98\x80" "x", 1, "\xF0\x9F\x98\x80~"},
        {"\xF0\x9F\x98\x80" "x", 2, "\xF0\x9F\x98\x80x~"},
        // Rows go by bit pattern: C0 and F7 are measured like their rows.
        {"\xC0\x80" "a", 1, "\xC0\x80~"},
        {"\xF7\x80\x80\x80" "a", 1, "\xF7\x80\x80\x80~"},
        // The bytes after a lead byte are not examined.
        {"\xC3" "ab", 1, "\xC3" "a~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.text) + "limit " + std::to_string(c.limit));
        EXPECT_EQ(NStringTool::ShortenUtf8(c.text, "~", c.limit), c.expected);
    }
}

TEST(ShortenUtf8, LastCharacterCutShortByTheEndOfTheText)
{
    // E2 announces three bytes but only one is left, so "abc\xE2" has four characters: limit 4 is
    // reached and adds the suffix, limit 5 is not.
    const Case cases[] = {
        {"abc\xE2", 3, "abc~"},
        {"abc\xE2", 4, "abc\xE2~"},  // counts as one character; the whole text is kept
        {"abc\xE2", 5, "abc\xE2"},
        {"a\xF0\x9F", 2, "a\xF0\x9F~"},
        {"\xE2\x82", 1, "\xE2\x82~"},
        {"\xE2\x82", 2, "\xE2\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.text) + "limit " + std::to_string(c.limit));
        EXPECT_EQ(NStringTool::ShortenUtf8(c.text, "~", c.limit), c.expected);
    }
}

TEST(ShortenUtf8, ByteThatStartsNoCharacterCountsAsOneByte)
{
    // Continuation bytes (80 to BF) in lead position and F8 to FF each count as one character, so
    // counting moves on by one byte.
    const Case cases[] = {
        {"\x80\x80\x80", 2, "\x80\x80~"},
        {"\xBF" "a", 1, "\xBF~"},
        {"a\xF8\xFF" "b", 3, "a\xF8\xFF~"},
        {"\xFF\xFF", 3, "\xFF\xFF"},
        {"\xFE", 1, "\xFE~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.text) + "limit " + std::to_string(c.limit));
        EXPECT_EQ(NStringTool::ShortenUtf8(c.text, "~", c.limit), c.expected);
    }
}

TEST(ShortenUtf8, AgreesWithShortenOnAsciiForPositiveLimits)
{
    for (const std::string text : {"", "a", "abc", "hello world"}) {
        // Starts at 1 because the functions differ at 0, and runs to 12 to pass the 11 bytes of
        // "hello world": 11 still adds the suffix, 12 does not.
        for (int limit = 1; limit <= 12; ++limit) {
            SCOPED_TRACE("[" + text + "] limit " + std::to_string(limit));
            EXPECT_EQ(NStringTool::ShortenUtf8(text, "~", limit), NStringTool::Shorten(text, "~", limit));
        }
    }
}

}  // namespace
