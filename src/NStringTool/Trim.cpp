// Trimming against a set of bytes, and blanks.
#include "NStringTool.h"

#include <cstdint>

namespace NStringTool {
namespace {

// The members of a NUL-terminated set as 256 bits, built once per call, so
// that each byte of the text is judged by one lookup whatever the set's size.
class ByteSet {
public:
    explicit ByteSet(const char* set)
    {
        for (; *set != '\0'; ++set) {
            const unsigned char b = static_cast<unsigned char>(*set);
            bits_[b >> 5] |= std::uint32_t{1} << (b & 31);
        }
    }

    bool Has(char c) const
    {
        const unsigned char b = static_cast<unsigned char>(c);
        return (bits_[b >> 5] >> (b & 31)) & 1;
    }

private:
    std::uint32_t bits_[8] = {};
};

// Cuts `text` in place to the span from its first to its last byte for which
// members.Has(byte) != strip; empties it when there is none. Nothing is
// copied except the kept bytes when leading ones go.
void KeepSpan(std::string& text, const ByteSet& members, bool strip)
{
    const char* const data = text.data();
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
    text.resize(end);
    if (first != 0)
        text.erase(0, first);
}

}  // namespace

std::string Trim(std::string text, const char* set)
{
    KeepSpan(text, ByteSet(set), true);
    if (text.empty())
        return std::string();  // not the emptied text's buffer
    return text;
}

std::string TrimValid(std::string text, const char* set)
{
    KeepSpan(text, ByteSet(set), false);
    if (text.empty())
        return std::string();  // not the emptied text's buffer
    return text;
}

// Each entry is cut where it stands: no copy, and the set is read once.
int Trim(std::vector<std::string>& list, const char* set)
{
    const ByteSet members(set);
    for (std::string& entry : list)
        KeepSpan(entry, members, true);
    return static_cast<int>(list.size());
}

int TrimValid(std::vector<std::string>& list, const char* set)
{
    const ByteSet members(set);
    for (std::string& entry : list)
        KeepSpan(entry, members, false);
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
