// Shortening to a number of bytes or of UTF-8 characters.
#include "NStringTool.h"

#include "ByteCount.h"

#include <algorithm>

namespace NStringTool {
namespace {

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

std::string KeepAndAppend(const std::string& text, std::size_t keep, std::string& suffix)
{
    suffix.insert(0, text, 0, keep);
    return std::move(suffix);
}

}  // namespace

std::string Shorten(const std::string& text, std::string suffix, int limit)
{
    if (!detail::CountFits(limit, text.size()))
        return text;
    return KeepAndAppend(text, static_cast<std::size_t>(limit), suffix);
}

std::string ShortenUtf8(const std::string& text, std::string suffix, int limit)
{
    if (text.empty() || limit < 1)
        return text;
    std::size_t position = 0;
    int count = 0;
    while (count < limit && position < text.size()) {
        position += CharacterLength(static_cast<unsigned char>(text[position]));
        ++count;
    }
    if (count != limit)
        return text;
    // A last character cut short leaves the position past the end.
    return KeepAndAppend(text, std::min(position, text.size()), suffix);
}

}  // namespace NStringTool
