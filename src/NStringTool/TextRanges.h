// The rules of NStringTool on a caller's bytes, answered with ranges.
//
// Every tool of NStringTool.h has its one algorithm here, over a text given as
// (data, size): the std::string functions only convert. Nothing here
// allocates, throws, or uses std::string, std::vector or any out-of-line part
// of the C++ library, so code built with -fno-exceptions -fno-rtti and linked
// without libstdc++ can use it. No function reads a byte outside
// [data, data + size) unless a `readable` count allows it; `data` may be null
// when `size` is 0. Sizes, offsets and limits count bytes.
//
// A sink is any callable `bool(Range)` (the templates), or a PieceSink with a
// context (the function-pointer forms). It gets each piece in order; returning
// false stops the walk at once: no later piece is given, and the walk returns
// false. A walk that gave every piece returns true.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(NSTRINGTOOL_NO_SSE2)
#define NSTRINGTOOL_RANGES_SSE2 1
#include <emmintrin.h>
#else
#define NSTRINGTOOL_RANGES_SSE2 0
#endif

namespace NStringTool {
namespace Ranges {

// A piece of the caller's text: data[offset, offset + size).
struct Range {
    std::size_t offset;
    std::size_t size;
};

using PieceSink = bool (*)(void* context, Range piece);

// Protected separators of the quote- and bracket-aware forms are marked with
// this byte; a '*' of the text comes out as the separator.
constexpr char kPlaceholder = '*';

// ---- Field splitting -------------------------------------------------------

// The cut of the two-way Split at the first `separator`: `*before` gets
// [0, at), `*after` (at, size). Returns false, both outputs untouched, when
// the separator is absent (the empty text included).
//   "key=value=x" -> true, (0,3) (4,7)    "abc" -> false
bool SplitOnce(const char* data, std::size_t size, char separator, Range* before, Range* after);

// The plain Split: the pieces between separators, empty ones included
// (k separators give k + 1 pieces). The empty text gives one piece (0, 0).
//   "a,,b" -> (0,1) (2,0) (3,1)
template <typename Sink>
bool ForEachPiece(const char* data, std::size_t size, char separator, Sink&& sink)
{
    std::size_t start = 0;
    while (start < size) {
        const void* hit = std::memchr(data + start, separator, size - start);
        if (hit == nullptr)
            break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (!sink(Range{start, at - start}))
            return false;
        start = at + 1;
    }
    return sink(Range{start, size - start});
}

// The quote-aware Split: a separator between an opening and a closing `quote`
// does not cut; an unmatched quote protects every later separator. Quote
// bytes stay in the pieces. Each '*' inside a piece stands for the separator:
// CopyQuotedPiece writes a piece so. When `quote` equals the separator, or
// the separator is '*', the pieces are those of ForEachPiece. The empty text
// gives one piece (0, 0).
//   "a 'b e' d" with ' ' and '\'' -> (0,1) (2,5) (8,1)
template <typename Sink>
bool ForEachQuotedPiece(const char* data, std::size_t size, char separator, char quote, Sink&& sink)
{
    if (quote == separator || separator == kPlaceholder)
        return ForEachPiece(data, size, separator, sink);
    const char* const end = data + size;
    auto find = [](const char* from, char c, const char* limit) {
        if (from == limit)
            return limit;
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(limit - from));
        return hit ? static_cast<const char*>(hit) : limit;
    };
    const char* start = data;
    const char* at = data;
    const char* nextQuote = find(at, quote, end);
    for (;;) {
        // Outside quotes: every separator before the next quote cuts.
        for (const char* hit; (hit = find(at, separator, nextQuote)) != nextQuote; at = start = hit + 1)
            if (!sink(Range{static_cast<std::size_t>(start - data), static_cast<std::size_t>(hit - start)}))
                return false;
        if (nextQuote == end)
            break;
        // Inside quotes up to the closing quote, or to the end when unmatched.
        const char* closing = find(nextQuote + 1, quote, end);
        if (closing == end)
            break;
        at = closing + 1;
        nextQuote = find(at, quote, end);
    }
    return sink(Range{static_cast<std::size_t>(start - data), static_cast<std::size_t>(end - start)});
}

// The bracket-aware Split: a separator at depth > 0 (inside `opening` ...
// `closing`) does not cut; the depth starts at `depth` (read as a 32-bit two's
// complement number, 0 for the Split of NStringTool.h) and is not clamped.
// The ranges are the raw spans between cuts, bracket bytes included:
// CopyBracketedPiece writes a piece without them. With '*' as the separator
// every '*' cuts. The empty text gives one piece (0, 0).
//   "f(a (b e)) x" with ' ', '(' and ')' -> (0,10) (11,1)
template <typename Sink>
bool ForEachBracketedPiece(const char* data, std::size_t size, char separator, char opening, char closing,
                           std::uint32_t depth, Sink&& sink)
{
    constexpr std::uint32_t kMaxPositive = 0x7FFFFFFFu;
    const bool placeholderCuts = separator == kPlaceholder;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == opening) {
            ++depth;
        } else if (c == closing) {
            --depth;
        } else if (c == separator && (depth == 0 || depth > kMaxPositive || placeholderCuts)) {
            if (!sink(Range{start, i - start}))
                return false;
            start = i + 1;
        }
    }
    return sink(Range{start, size - start});
}

// The function-pointer forms of the three walks: sink(context, piece).
bool ForEachPiece(const char* data, std::size_t size, char separator, PieceSink sink, void* context);
bool ForEachQuotedPiece(const char* data, std::size_t size, char separator, char quote, PieceSink sink,
                        void* context);
bool ForEachBracketedPiece(const char* data, std::size_t size, char separator, char opening, char closing,
                           PieceSink sink, void* context);

// The number of pieces ForEachPiece and ForEachQuotedPiece give (at least 1),
// so that a caller can size a table of ranges before the walk.
std::size_t CountPieces(const char* data, std::size_t size, char separator);
std::size_t CountQuotedPieces(const char* data, std::size_t size, char separator, char quote);

// Write a piece's text to `out` (room for piece.size bytes) and return the
// number of bytes written: the quote-aware form turns each '*' into the
// separator (piece.size bytes); the bracket-aware one also leaves out every
// `opening` and `closing` byte (at most piece.size bytes).
std::size_t CopyQuotedPiece(const char* data, Range piece, char separator, char* out);
std::size_t CopyBracketedPiece(const char* data, Range piece, char separator, char opening, char closing,
                               char* out);

// ---- Trimming ---------------------------------------------------------------
// A set is a NUL-terminated byte string (never null). `readable` (>= size) is
// the number of bytes from `data` that may be read, for a caller whose buffer
// goes on past the text (a std::string's capacity and terminator); the forms
// without it read the text only. An empty result is (0, 0).

// The text without the set's bytes at both ends; the empty set keeps the
// whole text.   "  ab  " with " " -> (2,2)    "   " -> (0,0)
Range TrimRange(const char* data, std::size_t size, const char* set);
Range TrimRange(const char* data, std::size_t size, std::size_t readable, const char* set);

// From the first to the last byte that is in the set; (0, 0) when no byte is,
// or the set is empty.   "--12a34--" with "0123456789" -> (2,5)
Range TrimValidRange(const char* data, std::size_t size, const char* set);
Range TrimValidRange(const char* data, std::size_t size, std::size_t readable, const char* set);

// The text without blanks (space, tab) at both ends; a text of blanks only,
// or the empty text, is kept whole.   " \tab " -> (2,2)   "   " -> (0,3)
Range RemoveBlanksRange(const char* data, std::size_t size);

// The blanks case of TrimRange, inline for short texts, where the call would
// cost as much as the work: the span [*begin, *end) of data[0, size) from its
// first to its last byte that is neither `a` nor `b` (0, 0 when there is none).
// Returns false, outputs untouched, for a text longer than 32 bytes.
inline bool ShortTrimSpan(const char* data, std::size_t size, std::size_t readable, char a, char b,
                          std::size_t* begin, std::size_t* end)
{
    if (size > 32)
        return false;
#if NSTRINGTOOL_RANGES_SSE2
    // Two blocks of 16, one at each end, overlapping where the text is
    // shorter than 32; below 16 bytes both are the one block at the start of
    // the buffer when 16 bytes are readable, the bytes past the text masked
    // off. No loop, and no branch on the number of bytes to drop.
    if (size >= 16 || readable >= 16) {
        const __m128i first = _mm_set1_epi8(a);
        const __m128i second = _mm_set1_epi8(b);
        const auto stops16 = [&](const char* at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second));
            return static_cast<unsigned>(_mm_movemask_epi8(hit)) ^ 0xFFFFu;
        };
        const std::size_t back = size > 16 ? size - 16 : 0;
        const unsigned inText = size >= 16 ? ~0u : (1u << size) - 1u;
        const unsigned stops = (stops16(data) | stops16(data + back) << back) & inText;
        *begin = stops == 0 ? 0 : static_cast<std::size_t>(__builtin_ctz(stops));
        *end = stops == 0 ? 0 : static_cast<std::size_t>(32 - __builtin_clz(stops));
        return true;
    }
#else
    (void)readable;
#endif
    std::size_t from = 0;
    while (from < size && (data[from] == a || data[from] == b))
        ++from;
    std::size_t to = size;
    if (from == size)
        from = to = 0;
    else
        while (data[to - 1] == a || data[to - 1] == b)  // data[from] ends the loop
            --to;
    *begin = from;
    *end = to;
    return true;
}

// ---- Shortening -------------------------------------------------------------
// Each returns true when the text is cut and the suffix follows, with
// *keep = the number of leading bytes kept; false, *keep untouched, when the
// text stays whole.

// Cut at `limit` bytes when the text has at least that many; a negative
// limit never cuts.   (6 bytes, 3) -> true, 3   (3, 3) -> true, 3   (2, 3) -> false
bool ShortenKeep(std::size_t size, int limit, std::size_t* keep);

// Cut after `limit` UTF-8 characters, counted by lead bytes as Shorten's
// header says, when the text has at least that many; the empty text or a
// limit below 1 never cuts.   ("a\xE2\x82\xAC" "b", 2) -> true, 4
bool ShortenUtf8Keep(const char* data, std::size_t size, int limit, std::size_t* keep);

// ---- Substrings and comparison ----------------------------------------------

// The bytes before the last `mark`; the whole text when it has none.
//   "a/b/c" with '/' -> (0,3)   "abc" -> (0,3)
Range CutRange(const char* data, std::size_t size, char mark);

// CutRange with '.'.
Range RemoveExtensionRange(const char* data, std::size_t size);

// The text without its first `count` bytes, and its last `count` bytes.
// Return false, *piece untouched, when the count is negative or exceeds the
// size.   FirstRange(6, 2) -> (2,4)   LastRange(6, 2) -> (4,2)
bool FirstRange(std::size_t size, int count, Range* piece);
bool LastRange(std::size_t size, int count, Range* piece);

// True when `left` sorts before `right` or equals it. Each text ends at its
// first NUL or at its size; bytes compare as signed 8-bit numbers, and a text
// sorts after every longer text that begins with it.
//   ("abc", "abd") -> true   ("abc", "ab") -> true   ("ab", "abc") -> false
bool CompareStrings(const char* left, std::size_t leftSize, const char* right, std::size_t rightSize);

// FilterUmlaut keeps every byte: the whole text.
Range FilterUmlautRange(std::size_t size);

// ---- Line reading -----------------------------------------------------------

// One step of reading a line from data[0, size), the next bytes of a stream:
// a LF ends the line and is not part of it; every CR is dropped. Gives the
// sink each run of line bytes up to the LF (or to the end), without CRs, in
// order (no empty run). Returns the number of bytes consumed, the LF
// included; *ended tells whether a LF was met. A sink that stops leaves the
// count at the bytes before the run it refused.
//   "ab\rc\nd" -> runs (0,2) (3,1), 5 consumed, ended
// (Always inline: a line's reading is mostly this call.)
template <typename Sink>
[[gnu::always_inline]] inline std::size_t ScanLine(const char* data, std::size_t size, bool* ended, Sink&& sink)
{
    const void* lf = size == 0 ? nullptr : std::memchr(data, '\n', size);
    const std::size_t stop = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
    std::size_t from = 0;
    while (from < stop) {
        const void* cr = std::memchr(data + from, '\r', stop - from);
        const std::size_t to = cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : stop;
        if (to != from && !sink(Range{from, to - from})) {
            *ended = false;
            return from;
        }
        from = cr != nullptr ? to + 1 : stop;
    }
    *ended = lf != nullptr;
    return lf != nullptr ? stop + 1 : stop;
}

}  // namespace Ranges
}  // namespace NStringTool
