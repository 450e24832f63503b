// Field splitting: the two-way form and the three list forms.
#include "NStringTool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The number of bytes equal to `c`. Counts in blocks of 255 bytes into a
// one-byte sum, which compilers turn into wide compares and adds; a plain
// std::count with its word-sized sum is several times slower.
std::size_t CountByte(const char* data, std::size_t size, char c)
{
    std::size_t total = 0;
    std::size_t i = 0;
    for (; size - i >= 255; i += 255) {
        unsigned char block = 0;
        for (std::size_t k = 0; k < 255; ++k)
            block = static_cast<unsigned char>(block + (data[i + k] == c));
        total += block;
    }
    for (; i < size; ++i)
        total += data[i] == c;
    return total;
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
#if defined(__SSE2__)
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
    const std::size_t pieces = CountByte(data, size, separator) + 1;
    if (WorthReserving(pieces, size))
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
    // Every separator cutting gives the most pieces; only when that many would
    // be worth reserving for are the real cuts counted.
    if (WorthReserving(CountByte(data, size, separator) + 1, size)) {
        const std::size_t pieces = CountQuotedCuts(data, size, separator, quote) + 1;
        if (WorthReserving(pieces, size))
            MakeRoom(list, pieces);
    }
    ForEachQuotedCut(data, size, separator, quote, append);
    AppendRestored(list, text, start, size, restore, separator);
    return ListSize(list);
}

int Split(std::string text, std::vector<std::string>* list, char separator, char opening, char closing)
{
    const bool placeholderCuts = separator == kPlaceholder;
    std::int32_t depth = 0;
    std::string piece;
    for (const char c : text) {
        if (c == opening) {
            ++depth;
        } else if (c == closing) {
            --depth;
        } else if (c == separator && (depth <= 0 || placeholderCuts)) {
            list->push_back(std::move(piece));
            piece.clear();
        } else {
            piece.push_back(c == kPlaceholder ? separator : c);
        }
    }
    list->push_back(std::move(piece));
    return ListSize(list);
}

}  // namespace NStringTool
