// The contract of the ranges (TextRanges.h) where the std::string tools do
// not show it: a sink that stops, empty and null input, the function-pointer
// forms, the counts, and no read past the end of the caller's bytes.
#include "TextRanges.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

using NStringTool::Ranges::Range;
namespace R = NStringTool::Ranges;

// A walk of the three forms over one text, by name.
struct Walk {
    const char* name;
    bool (*run)(const std::string& text, std::vector<Range>* pieces, std::size_t stopAfter);
};

// Collects the pieces and refuses the one after `stopAfter` pieces.
struct Collector {
    std::vector<Range>* pieces;
    std::size_t stopAfter;
    bool operator()(Range piece) const
    {
        if (pieces->size() == stopAfter)
            return false;
        pieces->push_back(piece);
        return true;
    }
};

const Walk kWalks[] = {
    {"plain", [](const std::string& t, std::vector<Range>* p, std::size_t stop) {
         return R::ForEachPiece(t.data(), t.size(), ' ', Collector{p, stop});
     }},
    {"quoted", [](const std::string& t, std::vector<Range>* p, std::size_t stop) {
         return R::ForEachQuotedPiece(t.data(), t.size(), ' ', '"', Collector{p, stop});
     }},
    {"bracketed", [](const std::string& t, std::vector<Range>* p, std::size_t stop) {
         return R::ForEachBracketedPiece(t.data(), t.size(), ' ', '(', ')', 0, Collector{p, stop});
     }},
};

TEST(TextRangesWalk, ASinkThatStopsGetsNoLaterPiece)
{
    // Four pieces in every form; the sink refuses the piece after `stop`.
    const std::string text = "a \"b c\" (d e) f";
    for (const Walk& walk : kWalks) {
        std::vector<Range> all;
        ASSERT_TRUE(walk.run(text, &all, SIZE_MAX)) << walk.name;
        ASSERT_GE(all.size(), 4u) << walk.name;
        for (std::size_t stop = 0; stop < all.size(); ++stop) {
            SCOPED_TRACE(std::string(walk.name) + ", stop after " + std::to_string(stop));
            std::vector<Range> given;
            EXPECT_FALSE(walk.run(text, &given, stop));
            ASSERT_EQ(given.size(), stop);
            for (std::size_t i = 0; i < stop; ++i) {
                EXPECT_EQ(given[i].offset, all[i].offset);
                EXPECT_EQ(given[i].size, all[i].size);
            }
        }
    }
}

TEST(TextRangesWalk, EmptyAndNullTextGiveOneEmptyPiece)
{
    for (const Walk& walk : kWalks) {
        SCOPED_TRACE(walk.name);
        std::vector<Range> pieces;
        EXPECT_TRUE(walk.run(std::string(), &pieces, SIZE_MAX));
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].offset, 0u);
        EXPECT_EQ(pieces[0].size, 0u);
    }
    std::vector<Range> pieces;
    EXPECT_TRUE(R::ForEachQuotedPiece(nullptr, 0, ' ', '"', Collector{&pieces, SIZE_MAX}));
    EXPECT_TRUE(R::ForEachPiece(nullptr, 0, ' ', Collector{&pieces, SIZE_MAX}));
    EXPECT_TRUE(R::ForEachBracketedPiece(nullptr, 0, ' ', '(', ')', 0, Collector{&pieces, SIZE_MAX}));
    EXPECT_EQ(pieces.size(), 3u);
    EXPECT_EQ(R::CountPieces(nullptr, 0, ' '), 1u);
    EXPECT_EQ(R::CountQuotedPieces(nullptr, 0, ' ', '"'), 1u);
    Range before{7, 7}, after{7, 7};
    EXPECT_FALSE(R::SplitOnce(nullptr, 0, '=', &before, &after));
    EXPECT_EQ(before.offset, 7u);
    EXPECT_EQ(after.size, 7u);
    const Range trimmed = R::TrimRange(nullptr, 0, " ");
    EXPECT_EQ(trimmed.size, 0u);
    EXPECT_EQ(R::RemoveBlanksRange(nullptr, 0).size, 0u);
    EXPECT_EQ(R::CutRange(nullptr, 0, '.').size, 0u);
    EXPECT_TRUE(R::CompareStrings(nullptr, 0, nullptr, 0));
    bool ended = true;
    EXPECT_EQ(R::ScanLine(nullptr, 0, &ended, [](Range) { return true; }), 0u);
    EXPECT_FALSE(ended);
}

TEST(TextRangesWalk, FunctionPointerFormsStopAsTheTemplatesDo)
{
    struct Context {
        std::vector<Range> pieces;
        std::size_t stopAfter;
    };
    const R::PieceSink sink = [](void* raw, Range piece) {
        auto* context = static_cast<Context*>(raw);
        if (context->pieces.size() == context->stopAfter)
            return false;
        context->pieces.push_back(piece);
        return true;
    };
    const char text[] = "x y \"z w\" (v u)";
    const std::size_t size = sizeof text - 1;
    Context all{{}, SIZE_MAX};
    EXPECT_TRUE(R::ForEachQuotedPiece(text, size, ' ', '"', sink, &all));
    ASSERT_EQ(all.pieces.size(), 5u);  // "(v" and "u)": brackets mean nothing to this form
    EXPECT_EQ(std::string(text + all.pieces[2].offset, all.pieces[2].size), "\"z w\"");
    Context two{{}, 2};
    EXPECT_FALSE(R::ForEachPiece(text, size, ' ', sink, &two));
    EXPECT_EQ(two.pieces.size(), 2u);
    Context brackets{{}, SIZE_MAX};
    EXPECT_TRUE(R::ForEachBracketedPiece(text, size, ' ', '(', ')', sink, &brackets));
    ASSERT_EQ(brackets.pieces.size(), 5u);  // "\"z" and "w\"": quotes mean nothing to this form
    EXPECT_EQ(brackets.pieces[4].size, 5u);  // "(v u)", raw
}

TEST(TextRangesCount, CountsAreThePiecesTheWalkGives)
{
    // Quotes opened in one 64-byte block and closed in a later one, and an
    // unmatched quote: the block-wise count must follow the walk.
    const std::string block(64, 'a');
    const std::string texts[] = {
        "", " ", "a b\"c d\" e", block + " \"" + block + " x " + block + "\" y z",
        "\"" + block + " " + block, std::string(63, ' ') + "\" \" " + block + " " + block,
        std::string(200, ' '), "**a* b\"*\"",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        for (const char separator : {' ', '*', '"'}) {
            std::vector<Range> quoted, plain;
            R::ForEachQuotedPiece(text.data(), text.size(), separator, '"', Collector{&quoted, SIZE_MAX});
            R::ForEachPiece(text.data(), text.size(), separator, Collector{&plain, SIZE_MAX});
            EXPECT_EQ(R::CountQuotedPieces(text.data(), text.size(), separator, '"'), quoted.size()) << separator;
            EXPECT_EQ(R::CountPieces(text.data(), text.size(), separator), plain.size()) << separator;
        }
    }
}

TEST(TextRangesLine, ASinkThatStopsLeavesTheRefusedRunUnconsumed)
{
    const char text[] = "ab\rcd\ne";
    std::string line;
    bool ended = true;
    const std::size_t consumed = R::ScanLine(text, sizeof text - 1, &ended, [&](Range run) {
        if (!line.empty())
            return false;
        line.append(text + run.offset, run.size);
        return true;
    });
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(consumed, 3u);  // up to the refused run "cd": the dropped CR went with "ab"
    EXPECT_FALSE(ended);
}

// Runs every rule over `data[0, size)` once; the results are not checked
// here (the std::string suites do that), only the reads.
void ReadEveryRule(const char* data, std::size_t size)
{
    const auto any = [](Range) { return true; };
    R::ForEachPiece(data, size, ' ', any);
    R::ForEachQuotedPiece(data, size, ' ', '"', any);
    R::ForEachBracketedPiece(data, size, ' ', '(', ')', 0, any);
    R::CountPieces(data, size, ' ');
    R::CountQuotedPieces(data, size, ' ', '"');
    Range a{}, b{};
    R::SplitOnce(data, size, '=', &a, &b);
    for (const char* set : {" ", " \t", " \tx", "abcdefgh"}) {
        R::TrimRange(data, size, set);
        R::TrimValidRange(data, size, set);
    }
    R::RemoveBlanksRange(data, size);
    std::size_t begin = 0, end = 0, keep = 0;
    R::ShortTrimSpan(data, size, size, ' ', '\t', &begin, &end);
    R::ShortenUtf8Keep(data, size, 100, &keep);
    R::CutRange(data, size, '.');
    R::CompareStrings(data, size, data, size);
    bool ended = false;
    R::ScanLine(data, size, &ended, any);
}

// Texts of 0 to 80 bytes, each in a heap block of its exact size (a read past
// it is what the sanitizer builds report) and, where pages can be protected,
// ending at the end of a readable page with one that cannot be read right
// after it, where a read past the text faults in any build. Blanks and set
// bytes at the ends make the trimming loops run to the last byte.
TEST(TextRangesBounds, NoRuleReadsPastTheEndOfTheText)
{
#if defined(__unix__)
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* const mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* const guard = static_cast<char*>(mapped) + page;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
#endif
    for (const char fill : {' ', 'a', '\xE2', '"'}) {
        for (std::size_t size = 0; size <= 80; ++size) {
            SCOPED_TRACE(std::to_string(size) + " bytes of " + std::to_string(static_cast<unsigned char>(fill)));
            std::vector<char> exact(size, fill);
            ReadEveryRule(exact.data(), size);
#if defined(__unix__)
            char* const text = guard - size;
            std::memset(text, fill, size);
            ReadEveryRule(text, size);
#endif
        }
    }
#if defined(__unix__)
    munmap(mapped, 2 * page);
#endif
}

// A text inside a larger buffer: with `readable` beyond the text the short
// way may read ahead, and the result is still the text's own.
TEST(TextRangesBounds, ReadableBytesBeyondTheTextDoNotChangeTheRange)
{
    const char buffer[32] = "  ab   cd  ";  // 11 bytes, then NULs
    for (std::size_t size = 0; size <= 11; ++size) {
        SCOPED_TRACE(size);
        const Range exact = R::TrimRange(buffer, size, " ");
        const Range ahead = R::TrimRange(buffer, size, sizeof buffer, " ");
        EXPECT_EQ(exact.offset, ahead.offset);
        EXPECT_EQ(exact.size, ahead.size);
        std::size_t begin = 99, end = 99;
        ASSERT_TRUE(R::ShortTrimSpan(buffer, size, sizeof buffer, ' ', ' ', &begin, &end));
        EXPECT_EQ(begin, exact.size == 0 ? 0 : exact.offset);
        EXPECT_EQ(end - begin, exact.size);
    }
}

}  // namespace
