// The splitting, shortening, substring, comparison and umlaut rules on a
// caller's bytes (the walks themselves are templates in TextRanges.h).
#include "TextRanges.h"

#include "ByteCount.h"
#include "Sse2.h"

namespace NStringTool {
namespace Ranges {
namespace {

// Adapts a PieceSink and its context to the templates' callable.
struct PointerSink {
    PieceSink sink;
    void* context;
    bool operator()(Range piece) const { return sink(context, piece); }
};

std::size_t Smaller(std::size_t a, std::size_t b)
{
    return a < b ? a : b;
}

// The number of bytes equal to `c`. SSE2 where the compiler may use it (16
// bytes per compare, summed in byte counters that are folded every 255
// blocks); elsewhere 8 or 4 bytes per word step (SWAR). Neither relies on the
// compiler vectorising a byte loop.
std::size_t CountByte(const char* data, std::size_t size, char c)
{
    std::size_t total = 0;
    std::size_t i = 0;
#if NSTRINGTOOL_SSE2
    const __m128i wanted = _mm_set1_epi8(c);
    while (size - i >= 16) {
        std::size_t blocks = Smaller((size - i) / 16, 255);
        __m128i sums = _mm_setzero_si128();
        for (; blocks != 0; --blocks, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(bytes, wanted));  // a match is -1
        }
        const __m128i halves = _mm_sad_epu8(sums, _mm_setzero_si128());
        total += static_cast<std::size_t>(_mm_cvtsi128_si32(halves)) +
                 static_cast<std::size_t>(_mm_extract_epi16(halves, 4));
    }
#else
    using Word = std::size_t;
    constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x0101...01
    constexpr Word kLow7 = kOnes * 0x7F;
    const Word pattern = kOnes * static_cast<unsigned char>(c);
    for (; size - i >= sizeof(Word); i += sizeof(Word)) {
        Word word;
        std::memcpy(&word, data + i, sizeof(Word));
        const Word x = word ^ pattern;  // a zero byte where the byte matches
        // 0x80 in each zero byte of x and nowhere else (no carry across bytes).
        const Word zeros = ~(((x & kLow7) + kLow7) | x | kLow7);
        total += static_cast<std::size_t>(((zeros >> 7) * kOnes) >> (8 * (sizeof(Word) - 1)));
    }
#endif
    for (; i < size; ++i)
        total += data[i] == c;
    return total;
}

// One bit per byte of data[0, 64): set where the byte equals `c`.
std::uint64_t ByteMask(const char* data, char c)
{
#if NSTRINGTOOL_SSE2
    const __m128i wanted = _mm_set1_epi8(c);
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
        const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        mask |= static_cast<std::uint64_t>(bits & 0xFFFFu) << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<std::uint64_t>(data[i] == c) << i;
    return mask;
#endif
}

std::size_t CountBits(std::uint64_t bits)
{
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

// The length of the character that `lead` starts. A byte that starts no
// character (a continuation byte, or one UTF-8 never uses) counts as one byte
// so that the walk always moves on.
std::size_t CharacterLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 1;
}

}  // namespace

bool SplitOnce(const char* data, std::size_t size, char separator, Range* before, Range* after)
{
    const void* hit = size == 0 ? nullptr : std::memchr(data, separator, size);
    if (hit == nullptr)
        return false;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    *before = Range{0, at};
    *after = Range{at + 1, size - at - 1};
    return true;
}

bool ForEachPiece(const char* data, std::size_t size, char separator, PieceSink sink, void* context)
{
    return ForEachPiece(data, size, separator, PointerSink{sink, context});
}

bool ForEachQuotedPiece(const char* data, std::size_t size, char separator, char quote, PieceSink sink,
                        void* context)
{
    return ForEachQuotedPiece(data, size, separator, quote, PointerSink{sink, context});
}

bool ForEachBracketedPiece(const char* data, std::size_t size, char separator, char opening, char closing,
                           PieceSink sink, void* context)
{
    return ForEachBracketedPiece(data, size, separator, opening, closing, 0, PointerSink{sink, context});
}

std::size_t CountPieces(const char* data, std::size_t size, char separator)
{
    return CountByte(data, size, separator) + 1;
}

// The separators that cut are those after an even number of quotes. Works on
// 64 bytes at a time: the prefix XOR of the quote bits marks the bytes inside
// quotes. The fuzz targets hold it to the walk's count.
std::size_t CountQuotedPieces(const char* data, std::size_t size, char separator, char quote)
{
    if (quote == separator || separator == kPlaceholder)
        return CountPieces(data, size, separator);
    std::size_t cuts = 0;
    std::uint64_t carry = 0;  // all ones while inside quotes at a block's start
    std::size_t i = 0;
    for (; size - i >= 64; i += 64) {
        const std::uint64_t separators = ByteMask(data + i, separator);
        std::uint64_t inside = ByteMask(data + i, quote);
        if (separators == 0 && inside == 0)
            continue;
        for (int shift = 1; shift < 64; shift *= 2)
            inside ^= inside << shift;
        inside ^= carry;
        carry = (inside >> 63) != 0 ? ~std::uint64_t{0} : 0;
        cuts += CountBits(separators & ~inside);
    }
    bool within = carry != 0;
    for (; i < size; ++i) {
        if (data[i] == quote)
            within = !within;
        else if (data[i] == separator && !within)
            ++cuts;
    }
    return cuts + 1;
}

std::size_t CopyQuotedPiece(const char* data, Range piece, char separator, char* out)
{
    const char* const from = data + piece.offset;
    for (std::size_t i = 0; i < piece.size; ++i)
        out[i] = from[i] == kPlaceholder ? separator : from[i];
    return piece.size;
}

std::size_t CopyBracketedPiece(const char* data, Range piece, char separator, char opening, char closing,
                               char* out)
{
    const char* const from = data + piece.offset;
    std::size_t written = 0;
    for (std::size_t i = 0; i < piece.size; ++i) {
        const char c = from[i];
        if (c != opening && c != closing)
            out[written++] = c == kPlaceholder ? separator : c;
    }
    return written;
}

bool ShortenKeep(std::size_t size, int limit, std::size_t* keep)
{
    if (!detail::CountFits(limit, size))
        return false;
    *keep = static_cast<std::size_t>(limit);
    return true;
}

bool ShortenUtf8Keep(const char* data, std::size_t size, int limit, std::size_t* keep)
{
    if (size == 0 || limit < 1)
        return false;
    std::size_t position = 0;
    int count = 0;
    while (count < limit && position < size) {
        position += CharacterLength(static_cast<unsigned char>(data[position]));
        ++count;
    }
    if (count != limit)
        return false;
    *keep = Smaller(position, size);  // a last character cut short ends past the text
    return true;
}

Range CutRange(const char* data, std::size_t size, char mark)
{
    for (std::size_t at = size; at != 0; --at)
        if (data[at - 1] == mark)
            return Range{0, at - 1};
    return Range{0, size};
}

Range RemoveExtensionRange(const char* data, std::size_t size)
{
    return CutRange(data, size, '.');
}

bool FirstRange(std::size_t size, int count, Range* piece)
{
    if (!detail::CountFits(count, size))
        return false;
    const std::size_t skip = static_cast<std::size_t>(count);
    *piece = Range{skip, size - skip};
    return true;
}

bool LastRange(std::size_t size, int count, Range* piece)
{
    if (!detail::CountFits(count, size))
        return false;
    const std::size_t keep = static_cast<std::size_t>(count);
    *piece = Range{size - keep, keep};
    return true;
}

bool CompareStrings(const char* left, std::size_t leftSize, const char* right, std::size_t rightSize)
{
    for (std::size_t i = 0;; ++i) {
        const char l = i < leftSize ? left[i] : '\0';
        const char r = i < rightSize ? right[i] : '\0';
        if (l == '\0')
            return r == '\0';
        if (r == '\0')
            return true;
        if (l != r)
            return static_cast<signed char>(l) < static_cast<signed char>(r);
    }
}

Range FilterUmlautRange(std::size_t size)
{
    return Range{0, size};
}

}  // namespace Ranges
}  // namespace NStringTool
