// Trimming against a set of bytes, and blanks.
#include "NStringTool.h"

#include <cstddef>
#include <cstring>

namespace NStringTool {
namespace {

// The members of a NUL-terminated set as a table of 256 flags, for sets of
// more than four members: building it is a few wide stores and one store per
// member, and each byte is then judged by one load.
class ByteSet {
public:
    explicit ByteSet(const char* set)
    {
        for (; *set != '\0'; ++set)
            member_[static_cast<unsigned char>(*set)] = true;
    }

    bool Has(char c) const { return member_[static_cast<unsigned char>(c)]; }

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

private:
    char member_[kMaxMembers];
};

// Cuts `text` in place to the span from its first to its last byte for which
// members.Has(byte) != strip; empties it when there is none. Nothing is
// copied except the kept bytes when leading ones go.
template <typename Set>
void KeepSpan(std::string& text, const Set& members, bool strip)
{
    char* const data = &text[0];
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && members.Has(data[first]) == strip)
        ++first;
    if (first == end) {
        text.clear();
        return;
    }
    while (members.Has(data[end - 1]) == strip)
        --end;
    if (first != 0)
        std::memmove(data, data + first, end - first);
    text.resize(end - first);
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
    std::size_t size = 1;
    while (size <= SmallSet::kMaxMembers && set[size] != '\0')
        ++size;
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
    std::size_t first = 0;
    while (first < text.size() && IsSpace(text[first]))
        ++first;
    if (first == text.size())
        return text;  // empty, or blanks only: unchanged
    std::size_t end = text.size();
    while (IsSpace(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

}  // namespace NStringTool
