// Shortening to a number of bytes or of UTF-8 characters: the std::string
// forms of ShortenKeep and ShortenUtf8Keep (TextRanges.h).
#include "NStringTool.h"
#include "TextRanges.h"

namespace NStringTool {
namespace {

std::string KeepAndAppend(const std::string& text, std::size_t keep, std::string& suffix)
{
    suffix.insert(0, text, 0, keep);
    return std::move(suffix);
}

}  // namespace

std::string Shorten(const std::string& text, std::string suffix, int limit)
{
    std::size_t keep;
    if (!Ranges::ShortenKeep(text.size(), limit, &keep))
        return text;
    return KeepAndAppend(text, keep, suffix);
}

std::string ShortenUtf8(const std::string& text, std::string suffix, int limit)
{
    std::size_t keep;
    if (!Ranges::ShortenUtf8Keep(text.data(), text.size(), limit, &keep))
        return text;
    return KeepAndAppend(text, keep, suffix);
}

}  // namespace NStringTool
