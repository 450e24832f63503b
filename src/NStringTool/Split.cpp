// Field splitting: the two-way form and the three list forms.
#include "NStringTool.h"
#include "SplitInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Sse2.h"

namespace NStringTool {
namespace {

// Protected separators are marked with this byte; a '*' of the text itself
// cannot be told from one and comes out as the separator.
constexpr char kPlaceholder = '*';

int ListSize(const std::vector<std::string>* list)
{
    return static_cast<int>(list->size());
}

// Appends text[begin, end) and turns every placeholder in it into the separator.
void AppendRestored(std::vector<std::string>* list, const std::string& text,
                    std::size_t begin, std::size_t end, bool hasPlaceholder, char separator)
{
    std::string& piece = list->emplace_back(text, begin, end - begin);
    if (hasPlaceholder)
        std::replace(piece.begin(), piece.end(), kPlaceholder, separator);
}

// Grows the list's capacity so that `more` entries fit, by at least doubling
// it, so that repeated calls on one list stay linear.
void MakeRoom(std::vector<std::string>* list, std::size_t more)
{
    const std::size_t needed = list->size() + more;
    if (needed > list->capacity())
        list->reserve(std::max(needed, 2 * list->capacity()));
}

// Reserving ahead pays when the pieces are short: growing the list then moves
// many short strings (each a copy of its inline bytes) for few bytes of text.
// Longer pieces are few for their bytes, and moving them is cheap.
bool WorthReserving(std::size_t pieces, std::size_t textSize)
{
    return pieces > textSize / 32;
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
        std::size_t blocks = std::min<std::size_t>((size - i) / 16, 255);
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

// Counting first costs one fast pass over the text. It pays only where the
// pieces are short, so it runs only when the text's first kSampleSize bytes
// hold short pieces; a short text is counted whole at once.
constexpr std::size_t kSampleSize = 4096;

// The number of pieces the plain form gives when they look short enough to be
// worth reserving for, else 0 (nothing counted beyond the sample).
std::size_t ShortPieces(const char* data, std::size_t size, char separator)
{
    const std::size_t sample = std::min(size, kSampleSize);
    const std::size_t sampled = CountByte(data, sample, separator) + 1;
    if (!WorthReserving(sampled, sample))
        return 0;
    return sample == size ? sampled : sampled + CountByte(data + sample, size - sample, separator);
}

// Walks the cuts of the quote-aware form: calls cut(position) for every
// separator that ends a piece, in order. A separator cuts outside quotes;
// inside, only a quote byte matters. The scan jumps from one byte of interest
// to the next with memchr, keeping the next quote's position at hand.
template <typename Cut>
void ForEachQuotedCut(const char* data, std::size_t size, char separator, char quote, Cut cut)
{
    const char* const end = data + size;
    auto find = [](const char* from, char c, const char* limit) {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(limit - from));
        return hit ? static_cast<const char*>(hit) : limit;
    };
    const char* at = data;
    const char* nextQuote = find(at, quote, end);
    for (;;) {
        // Outside quotes: every separator before the next quote cuts.
        for (const char* hit; (hit = find(at, separator, nextQuote)) != nextQuote; at = hit + 1)
            cut(static_cast<std::size_t>(hit - data));
        if (nextQuote == end)
            return;
        // Inside quotes up to the closing quote, or to the end when unmatched.
        const char* closing = find(nextQuote + 1, quote, end);
        if (closing == end)
            return;
        at = closing + 1;
        nextQuote = find(at, quote, end);
    }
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

int CountBits(std::uint64_t bits)
{
    int count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

// The number of separators that cut in the quote-aware form (quote and
// separator differ): those after an even number of quotes. Works on 64 bytes
// at a time: the prefix XOR of the quote bits marks the bytes inside quotes.
// Only sizes the list ahead; the cuts themselves come from ForEachQuotedCut.
std::size_t CountQuotedCuts(const char* data, std::size_t size, char separator, char quote)
{
    std::size_t cuts = 0;
    std::uint64_t carry = 0;  // all ones while inside quotes at a block's start
    std::size_t i = 0;
    for (; size - i >= 64; i += 64) {
        const std::uint64_t separators = ByteMask(data + i, separator);
        std::uint64_t inside = ByteMask(data + i, quote);
        if (separators == 0 && inside == 0) {
            continue;
        }
        for (int shift = 1; shift < 64; shift *= 2)
            inside ^= inside << shift;
        inside ^= carry;
        carry = (inside >> 63) != 0 ? ~std::uint64_t{0} : 0;
        cuts += static_cast<std::size_t>(CountBits(separators & ~inside));
    }
    bool within = carry != 0;
    for (; i < size; ++i) {
        if (data[i] == quote)
            within = !within;
        else if (data[i] == separator && !within)
            ++cuts;
    }
    return cuts;
}

}  // namespace

bool Split(std::string text, std::string& first, std::string& second, char separator)
{
    const std::size_t at = text.find(separator);
    if (at == std::string::npos)
        return false;
    first.assign(text, 0, at);
    second.assign(text, at + 1, std::string::npos);
    return true;
}

int Split(std::string text, std::vector<std::string>* list, char separator)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    if (const std::size_t pieces = ShortPieces(data, size, separator))
        MakeRoom(list, pieces);
    std::size_t start = 0;
    while (const void* hit = std::memchr(data + start, separator, size - start)) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        list->emplace_back(data + start, at - start);
        start = at + 1;
    }
    if (start == 0)
        list->push_back(std::move(text));  // no separator: the text is the piece
    else
        list->emplace_back(data + start, size - start);
    return ListSize(list);
}

// Gives the same pieces as marking protected separators with '*' in a working
// copy, cutting the copy at the separator and restoring '*' in the new pieces:
// a separator cuts outside quotes; a quote byte equal to the separator always
// cuts (the plain form's pieces); with '*' as the separator a marked separator
// cuts too (again the plain form's pieces). Every other piece is a slice of
// the text with each '*' turned into the separator.
//
// Passes over the text: two in general, one memchr for '*' and the cut walk
// (memchr from one separator or quote to the next). A third, counting the
// cuts 64 bytes at a time, runs only when the first 4 KiB hold short pieces
// (then reserving the list pays for it).
int Split(std::string text, std::vector<std::string>* list, char separator, char quote)
{
    if (quote == separator || separator == kPlaceholder) {
        const std::size_t before = list->size();
        const int result = Split(std::move(text), list, separator);
        if (separator != kPlaceholder)
            for (std::size_t i = before; i < list->size(); ++i)
                std::replace((*list)[i].begin(), (*list)[i].end(), kPlaceholder, separator);
        return result;
    }

    const char* const data = text.data();
    const std::size_t size = text.size();
    const bool restore = std::memchr(data, kPlaceholder, size) != nullptr;
    std::size_t start = 0;
    auto append = [&](std::size_t at) {
        AppendRestored(list, text, start, at, restore, separator);
        start = at + 1;
    };
    // Every separator cutting gives the most pieces; only when the sample
    // shows that many would be worth reserving for are the real cuts counted.
    if (ShortPieces(data, std::min(size, kSampleSize), separator) != 0) {
        const std::size_t pieces = CountQuotedCuts(data, size, separator, quote) + 1;
        if (WorthReserving(pieces, size))
            MakeRoom(list, pieces);
    }
    ForEachQuotedCut(data, size, separator, quote, append);
    AppendRestored(list, text, start, size, restore, separator);
    return ListSize(list);
}

namespace Internal {

// The depth counts in unsigned 32-bit arithmetic, which wraps where a signed
// counter would overflow; read as two's complement it is the signed depth the
// rule describes (not clamped: 2^31 opening brackets take it to -2^31).
int SplitBracketed(std::string text, std::vector<std::string>* list, char separator, char opening, char closing,
                   std::uint32_t depth)
{
    constexpr std::uint32_t kMaxPositive = 0x7FFFFFFFu;
    const bool placeholderCuts = separator == kPlaceholder;
    std::string piece;
    for (const char c : text) {
        if (c == opening) {
            ++depth;
        } else if (c == closing) {
            --depth;
        } else if (c == separator && (depth == 0 || depth > kMaxPositive || placeholderCuts)) {
            list->push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(c == kPlaceholder ? separator : c);
        }
    }
    list->push_back(std::move(piece));
    return ListSize(list);
}

}  // namespace Internal

int Split(std::string text, std::vector<std::string>* list, char separator, char opening, char closing)
{
    return Internal::SplitBracketed(std::move(text), list, separator, opening, closing, 0);
}

}  // namespace NStringTool
