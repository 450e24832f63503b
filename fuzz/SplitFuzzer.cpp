// Field splitting, all four forms, and their ranges (TextRanges.h), which
// must give the same pieces from an exact-size buffer, stop where their sink
// says, and count what they give. Input: separator, quote or opening byte,
// closing byte, the piece after which the sink stops, then the text. The list starts with entries that hold the
// separator and '*', which must come out of every form unchanged.
#include "FuzzInput.h"
#include "NStringTool.h"
#include "QuotedWorkingText.h"
#include "TextRanges.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

using FuzzReference::kPlaceholder;
using FuzzReference::QuotedWorkingText;

// Rejoins the pieces from index `from` on, with a separator only between them, so empty pieces
// survive: "a", "" and "b" with ',' give "a,,b". The entries before `from` are skipped.
std::string Join(const List& list, std::size_t from, char separator)
{
    std::string joined;
    for (std::size_t i = from; i < list.size(); ++i) {
        if (i != from)
            joined.push_back(separator);
        joined += list[i];
    }
    return joined;
}

// Called both to fill a list before a split and to compare it afterwards, so it must give the same
// entries each time for one separator.
List HeldEntries(char separator)
{
    return {"p*q", std::string(1, separator), "*", ""};
}

// Checks one list form's result on a list that held HeldEntries(): `pieces`
// new entries that rejoin to `joined`.
void CheckAppended(const List& list, int result, char separator, std::size_t pieces, const std::string& joined)
{
    const List held = HeldEntries(separator);
    // The return value counts the whole list, the held entries included, not just the new pieces.
    FUZZ_REQUIRE(result == static_cast<int>(list.size()));
    // Must come before std::equal, which reads held.size() entries of the list without checking
    // its end.
    FUZZ_REQUIRE(list.size() == held.size() + pieces);
    FUZZ_REQUIRE(std::equal(held.begin(), held.end(), list.begin()));
    FUZZ_REQUIRE(Join(list, held.size(), separator) == joined);
}

void CheckTwoWay(const std::string& text, char separator)
{
    // Marker values, which show that a split that finds no separator writes to neither output.
    std::string first = "untouched1", second = "untouched2";
    const bool found = NStringTool::Split(text, first, second, separator);
    const std::size_t at = text.find(separator);
    FUZZ_REQUIRE(found == (at != std::string::npos));
    if (!found) {
        FUZZ_REQUIRE(first == "untouched1" && second == "untouched2");
        return;
    }
    // Together with the next check this pins the cut to the first separator: "a,b,c" must give "a"
    // and "b,c".
    FUZZ_REQUIRE(first.find(separator) == std::string::npos);
    FUZZ_REQUIRE(first + separator + second == text);
}

void CheckPlain(const std::string& text, char separator)
{
    List list = HeldEntries(separator);
    const int result = NStringTool::Split(text, &list, separator);
    const std::size_t separators = static_cast<std::size_t>(std::count(text.begin(), text.end(), separator));
    // One piece more than separators, so an empty text still adds one empty piece.
    CheckAppended(list, result, separator, separators + 1, text);
    // Starts behind the held entries, since one of them is the separator itself.
    for (std::size_t i = HeldEntries(separator).size(); i < list.size(); ++i)
        FUZZ_REQUIRE(list[i].find(separator) == std::string::npos);
}

// Drops the brackets and masks separators at depth 1 or more: "a(b,c),d" becomes "ab*c,d". The
// depth may go negative: in ")(a,b)" the opening only brings it back to 0, so that comma still
// cuts. If both brackets are the same byte, the first branch takes it and the depth only grows.
std::string BracketWorkingText(const std::string& text, char separator, char opening, char closing)
{
    std::string working;
    std::int32_t depth = 0;
    for (const char c : text) {
        if (c == opening)
            ++depth;
        else if (c == closing)
            --depth;
        else if (depth > 0 && c == separator)
            working.push_back(kPlaceholder);
        else
            working.push_back(c);
    }
    return working;
}

void CheckProtected(const std::string& working, const List& list, int result, char separator)
{
    // Counted before the placeholders are turned back, so masked separators add no piece. With '*'
    // as the separator, masking changes nothing and those count as cuts too.
    const std::size_t cuts = static_cast<std::size_t>(std::count(working.begin(), working.end(), separator));
    std::string restored = working;
    // A '*' of the text itself is turned as well: "a*b,c" must give "a,b" and "c", which rejoin to
    // "a,b,c".
    std::replace(restored.begin(), restored.end(), kPlaceholder, separator);
    CheckAppended(list, result, separator, cuts + 1, restored);
    if (separator != kPlaceholder)
        for (std::size_t i = HeldEntries(separator).size(); i < list.size(); ++i)
            FUZZ_REQUIRE(list[i].find(kPlaceholder) == std::string::npos);
}

void CheckQuoted(const std::string& text, char separator, char quote)
{
    List list = HeldEntries(separator);
    const int result = NStringTool::Split(text, &list, separator, quote);
    CheckProtected(QuotedWorkingText(text, separator, quote), list, result, separator);
    // The quotes stay: the pieces hold as many quote bytes as the text, unless
    // the quote is the separator or '*' (then cut at or restored).
    if (quote != separator && quote != kPlaceholder) {
        std::size_t quotes = 0;
        for (std::size_t i = HeldEntries(separator).size(); i < list.size(); ++i)
            quotes += static_cast<std::size_t>(std::count(list[i].begin(), list[i].end(), quote));
        FUZZ_REQUIRE(quotes == static_cast<std::size_t>(std::count(text.begin(), text.end(), quote)));
    }
}

void CheckBracketed(const std::string& text, char separator, char opening, char closing)
{
    List list = HeldEntries(separator);
    const int result = NStringTool::Split(text, &list, separator, opening, closing);
    CheckProtected(BracketWorkingText(text, separator, opening, closing), list, result, separator);
}

using NStringTool::Ranges::Range;

// The pieces one walk gives (`walk` runs it with a sink), as strings made by
// `copy`, and whether it ran to its end; the sink refuses the piece after
// `stopAfter` pieces.
template <typename WalkFn, typename CopyFn>
List WalkPieces(WalkFn walk, CopyFn copy, std::size_t stopAfter, bool* completed)
{
    List pieces;
    *completed = walk([&](Range piece) {
        if (pieces.size() == stopAfter)
            return false;
        std::string text(piece.size, '\0');
        text.resize(copy(piece, &text[0]));
        pieces.push_back(std::move(text));
        return true;
    });
    return pieces;
}

// A walk's pieces are the std::string form's new entries; stopped after
// `stop` pieces it gave exactly the first `stop` of them.
template <typename WalkFn, typename CopyFn>
void CheckWalk(const List& expected, WalkFn walk, CopyFn copy, std::size_t stop)
{
    bool completed = false;
    FUZZ_REQUIRE(WalkPieces(walk, copy, SIZE_MAX, &completed) == expected && completed);
    if (stop < expected.size()) {
        const List stopped = WalkPieces(walk, copy, stop, &completed);
        FUZZ_REQUIRE(!completed && stopped.size() == stop);
        FUZZ_REQUIRE(std::equal(stopped.begin(), stopped.end(), expected.begin()));
    }
}

void CheckRanges(const std::string& text, char separator, char quote, char closing, std::size_t stop)
{
    namespace R = NStringTool::Ranges;
    const Fuzz::ExactCopy exact(text);
    const char* const d = exact.data();
    const std::size_t n = exact.size();
    auto plainCopy = [&](Range piece, char* out) {
        std::copy(d + piece.offset, d + piece.offset + piece.size, out);
        return piece.size;
    };

    List plain;
    NStringTool::Split(text, &plain, separator);
    CheckWalk(plain, [&](auto sink) { return R::ForEachPiece(d, n, separator, sink); }, plainCopy, stop);
    FUZZ_REQUIRE(R::CountPieces(d, n, separator) == plain.size());

    List quoted;
    NStringTool::Split(text, &quoted, separator, quote);
    CheckWalk(quoted, [&](auto sink) { return R::ForEachQuotedPiece(d, n, separator, quote, sink); },
              [&](Range piece, char* out) { return R::CopyQuotedPiece(d, piece, separator, out); }, stop);
    FUZZ_REQUIRE(R::CountQuotedPieces(d, n, separator, quote) == quoted.size());

    List bracketed;
    NStringTool::Split(text, &bracketed, separator, quote, closing);
    CheckWalk(bracketed,
              [&](auto sink) { return R::ForEachBracketedPiece(d, n, separator, quote, closing, 0, sink); },
              [&](Range piece, char* out) { return R::CopyBracketedPiece(d, piece, separator, quote, closing, out); },
              stop);

    Range before{SIZE_MAX, SIZE_MAX}, after{SIZE_MAX, SIZE_MAX};
    std::string first, second;
    const bool found = R::SplitOnce(d, n, separator, &before, &after);
    FUZZ_REQUIRE(found == NStringTool::Split(text, first, second, separator));
    if (found)
        FUZZ_REQUIRE(text.substr(before.offset, before.size) == first && text.substr(after.offset, after.size) == second);
    else
        FUZZ_REQUIRE(before.offset == SIZE_MAX && after.size == SIZE_MAX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Input input(data, size);
    const char separator = input.Char();
    const char quote = input.Char();
    const char closing = input.Char();
    const std::size_t stop = input.Byte();
    const std::string text = input.Rest();

    CheckTwoWay(text, separator);
    CheckPlain(text, separator);
    CheckQuoted(text, separator, quote);
    CheckBracketed(text, separator, quote, closing);
    CheckRanges(text, separator, quote, closing, stop);
    return 0;
}
