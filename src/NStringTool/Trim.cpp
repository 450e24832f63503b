// Trimming against a set of bytes, and blanks.
#include "NStringTool.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace NStringTool {
namespace {

// The members of a NUL-terminated set as a table of 256 flags, for sets too
// large for the compares of SmallSet: building it is a few wide stores and one store per
// member, and each byte is then judged by one load.
class ByteSet {
public:
    explicit ByteSet(const char* set)
    {
        for (; *set != '\0'; ++set)
            member_[static_cast<unsigned char>(*set)] = true;
    }

    bool Has(char c) const { return member_[static_cast<unsigned char>(c)]; }

    // Bit i set where data[i] is a member, for data[0, 16): sixteen lookups,
    // no branch.
    unsigned Members16(const char* data) const
    {
        unsigned bits = 0;
        for (unsigned i = 0; i < 16; ++i)
            bits |= static_cast<unsigned>(Has(data[i])) << i;
        return bits;
    }

private:
    bool member_[256] = {};
};

// A set of one to four members, judged by four compares and no branch (the
// members repeated to fill four places): no table to build, and with the
// blanks at a text's ends in random order, no member guessed wrong.
class SmallSet {
public:
    static constexpr std::size_t kMaxMembers = 4;

    // `set` holds 1 to kMaxMembers members.
    explicit SmallSet(const char* set)
    {
        for (std::size_t i = 0, from = 0; i < kMaxMembers; ++i, ++from) {
            if (set[from] == '\0')
                from = 0;
            member_[i] = set[from];
        }
    }

    bool Has(char c) const
    {
        return (c == member_[0]) | (c == member_[1]) | (c == member_[2]) | (c == member_[3]);
    }

    // Bit i set where data[i] is a member, for data[0, 16).
    unsigned Members16(const char* data) const
    {
#if defined(__SSE2__)
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        __m128i hit = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(member_[0]));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(member_[1])));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(member_[2])));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(member_[3])));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
#else
        unsigned bits = 0;
        for (unsigned i = 0; i < 16; ++i)
            bits |= static_cast<unsigned>(Has(data[i])) << i;
        return bits;
#endif
    }

private:
    char member_[kMaxMembers];
};

// The span [first, end) of data[0, size) from its first to its last byte for
// which members.Has(byte) != strip; first == end when there is none.
// 16 bytes at a time first (no branch per byte, and a text's ends rarely hold
// 16 bytes to drop), then byte by byte.
struct Span {
    std::size_t first, end;
};

template <typename Set>
Span FindSpan(const char* data, std::size_t size, const Set& members, bool strip)
{
    std::size_t first = 0;
    std::size_t end = size;
    const unsigned flip = strip ? 0xFFFFu : 0u;  // set bits: bytes that end the scan
    for (; end - first >= 16; first += 16) {
        if (const unsigned stops = members.Members16(data + first) ^ flip) {
            first += static_cast<std::size_t>(__builtin_ctz(stops));
            break;
        }
    }
    for (; end - first >= 16; end -= 16) {
        if (const unsigned stops = members.Members16(data + end - 16) ^ flip) {
            end = end - 16 + static_cast<std::size_t>(32 - __builtin_clz(stops));
            break;
        }
    }
    while (first < end && members.Has(data[first]) == strip)
        ++first;
    if (first == end)
        return {0, 0};
    while (members.Has(data[end - 1]) == strip)
        --end;
    return {first, end};
}

// Cuts `text` in place to its span (see FindSpan); empties it when there is
// none. Nothing is copied except the kept bytes when leading ones go.
template <typename Set>
void KeepSpan(std::string& text, const Set& members, bool strip)
{
    char* const data = &text[0];
    const Span span = FindSpan(data, text.size(), members, strip);
    if (span.first != 0)
        std::memmove(data, data + span.first, span.end - span.first);
    text.resize(span.end - span.first);
}

// Calls keep(set) with the cheaper way of judging bytes for the set's size;
// keep(nullptr) for the empty set, which strips nothing and wants nothing.
template <typename Keep>
void WithSet(const char* set, Keep keep)
{
    if (*set == '\0') {
        keep(static_cast<const SmallSet*>(nullptr));
        return;
    }
    const std::size_t size = std::strlen(set);
    if (size <= SmallSet::kMaxMembers) {
        const SmallSet members(set);
        keep(&members);
    } else {
        const ByteSet members(set);
        keep(&members);
    }
}

// KeepSpan over every string of [begin, end), the set read once.
void KeepSpans(std::string* begin, std::string* end, const char* set, bool strip)
{
    WithSet(set, [&](const auto* members) {
        for (std::string* text = begin; text != end; ++text) {
            if (members != nullptr)
                KeepSpan(*text, *members, strip);
            else if (!strip)
                text->clear();
        }
    });
}

}  // namespace

std::string Trim(std::string text, const char* set)
{
    KeepSpans(&text, &text + 1, set, true);
    if (text.empty())
        return std::string();  // not the emptied text's buffer
    return text;
}

std::string TrimValid(std::string text, const char* set)
{
    KeepSpans(&text, &text + 1, set, false);
    if (text.empty())
        return std::string();  // not the emptied text's buffer
    return text;
}

// Each entry is cut where it stands (no copy), the set read once.
int Trim(std::vector<std::string>& list, const char* set)
{
    KeepSpans(list.data(), list.data() + list.size(), set, true);
    return static_cast<int>(list.size());
}

int TrimValid(std::vector<std::string>& list, const char* set)
{
    KeepSpans(list.data(), list.data() + list.size(), set, false);
    return static_cast<int>(list.size());
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

std::string RemoveBlanks(const std::string& text)
{
    const Span span = FindSpan(text.data(), text.size(), SmallSet(" \t"), true);
    if (span.first == span.end)
        return text;  // empty, or blanks only: unchanged
    return std::string(text.data() + span.first, span.end - span.first);
}

}  // namespace NStringTool
