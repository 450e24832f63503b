// Internal to NStringTool: the byte sets and the span search of the trimming
// rules, shared by the ranges (TrimRanges.cpp) and the std::string forms
// (Trim.cpp), which cut a string in place through them. Not installed.
#pragma once

#include <cstddef>

#include "Sse2.h"

namespace NStringTool {
namespace Sets {
// Internal to each object that includes it, as the functions of a source
// file of their own would be (GCC then inlines more of them).
namespace {

// The members of a NUL-terminated set as a table of 256 flags, for sets too
// large for SmallSet's compares: building it is a few wide stores and one
// store per member, and each byte is then judged by one load.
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

// The number of bytes of `set` before its NUL, or `limit` + 1 when there are
// more: reads at most `limit` + 1 bytes, where strlen would read them all.
inline std::size_t SetSize(const char* set, std::size_t limit)
{
    std::size_t size = 0;
    while (size <= limit && set[size] != '\0')
        ++size;
    return size;
}

// A set of one to N members, judged by N compares and no branch (the members
// repeated to fill N places): no table to build, and with the blanks at a
// text's ends in random order, no member guessed wrong. N = 2 serves the
// common sets of one or two bytes (the blanks) with half the compares.
template <std::size_t N>
class SmallSet {
public:
    static constexpr std::size_t kMaxMembers = N;

    // `set` holds 1 to N members.
    explicit SmallSet(const char* set)
    {
        for (std::size_t i = 0, from = 0; i < N; ++i, ++from) {
            if (set[from] == '\0')
                from = 0;
            member_[i] = set[from];
        }
    }

    bool Has(char c) const
    {
        bool has = c == member_[0];
        for (std::size_t i = 1; i < N; ++i)
            has |= c == member_[i];
        return has;
    }

    // Bit i set where data[i] is a member, for data[0, 16).
    unsigned Members16(const char* data) const
    {
#if NSTRINGTOOL_SSE2
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        __m128i hit = _mm_cmpeq_epi8(bytes, Repeated(member_[0]));
        for (std::size_t i = 1; i < N; ++i)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, Repeated(member_[i])));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
#else
        unsigned bits = 0;
        for (unsigned i = 0; i < 16; ++i)
            bits |= static_cast<unsigned>(Has(data[i])) << i;
        return bits;
#endif
    }

private:
#if NSTRINGTOOL_SSE2
    // The byte in all sixteen places: a multiply and one shuffle, where
    // _mm_set1_epi8 takes three shuffles without SSSE3.
    static __m128i Repeated(char c)
    {
        return _mm_set1_epi32(static_cast<int>(0x01010101u * static_cast<unsigned char>(c)));
    }
#endif

    char member_[N];
};

using PairSet = SmallSet<2>;
using QuadSet = SmallSet<4>;

// The span [first, end) of data[0, size) from its first to its last byte for
// which members.Has(byte) != strip (a stop); first == end when there is none.
// 16 bytes at a time first (no branch per byte, and a text's ends rarely hold
// 16 bytes to drop), then byte by byte. From the back the blocks end at `end`
// and may reach before `first`: no byte before `first` is a stop, so the last
// stop found is the same.
struct Span {
    std::size_t first, end;
};

template <typename Set>
inline __attribute__((always_inline)) Span FindSpan(const char* data, std::size_t size, const Set& members, bool strip)
{
    const unsigned flip = strip ? 0xFFFFu : 0u;  // set bits: stops
    std::size_t first = 0;
    for (; size - first >= 16; first += 16) {
        if (const unsigned stops = members.Members16(data + first) ^ flip) {
            first += static_cast<std::size_t>(__builtin_ctz(stops));
            break;
        }
    }
    while (first < size && members.Has(data[first]) == strip)
        ++first;
    if (first == size)
        return {0, 0};
    std::size_t end = size;  // data[first] is a stop: neither loop passes it
    for (; end >= 16; end -= 16) {
        if (const unsigned stops = members.Members16(data + end - 16) ^ flip)
            return {first, end - 16 + static_cast<std::size_t>(32 - __builtin_clz(stops))};
    }
    while (members.Has(data[end - 1]) == strip)
        --end;
    return {first, end};
}

// The span of FindSpan, for a text of at most 16 bytes with at least 16
// readable bytes (a std::string's capacity and terminator are): both ends
// from one block of 16, the bytes beyond the text masked off; no loop and no
// branch on the ends' lengths. Other texts go to FindSpan.
template <typename Set>
inline __attribute__((always_inline)) Span SpanOf(const char* data, std::size_t size, std::size_t readable,
                                                  const Set& members, bool strip)
{
    if (size > 16 || readable < 16)
        return FindSpan(data, size, members, strip);
    const unsigned inText = (1u << size) - 1u;
    const unsigned stops = (members.Members16(data) ^ (strip ? 0xFFFFu : 0u)) & inText;
    if (stops == 0)
        return {0, 0};
    return {static_cast<std::size_t>(__builtin_ctz(stops)), static_cast<std::size_t>(32 - __builtin_clz(stops))};
}

// Calls keep(members) with the cheapest way of judging bytes for the set's
// size; the set is not empty.
template <typename Keep>
inline __attribute__((always_inline)) auto WithSet(const char* set, Keep keep)
{
    const std::size_t size = SetSize(set, QuadSet::kMaxMembers);
    if (size <= PairSet::kMaxMembers)
        return keep(PairSet(set));
    if (size <= QuadSet::kMaxMembers)
        return keep(QuadSet(set));
    return keep(ByteSet(set));
}

// The span of data[0, size) that Trim (strip) or TrimValid keeps against
// `set`: the empty set strips nothing and wants nothing. Written out, not
// through WithSet: a short text's whole cut costs about as much as the call
// and the captures of a lambda. The one rule of both, inline for both fronts.
inline __attribute__((always_inline)) Span KeptSpan(const char* data, std::size_t size, std::size_t readable,
                                                    const char* set, bool strip)
{
    if (*set == '\0')
        return strip ? Span{0, size} : Span{0, 0};
    const std::size_t count = SetSize(set, QuadSet::kMaxMembers);
    if (count <= PairSet::kMaxMembers)
        return SpanOf(data, size, readable, PairSet(set), strip);
    if (count <= QuadSet::kMaxMembers)
        return SpanOf(data, size, readable, QuadSet(set), strip);
    return SpanOf(data, size, readable, ByteSet(set), strip);
}

}  // namespace
}  // namespace Sets
}  // namespace NStringTool
