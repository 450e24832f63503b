// Field splitting: the two-way form and the three list forms.
#include "NStringTool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
    std::size_t start = 0;
    while (const void* hit = std::memchr(data + start, separator, size - start)) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        list->emplace_back(data + start, at - start);
        start = at + 1;
    }
    list->emplace_back(data + start, size - start);
    return ListSize(list);
}

// One pass over the text gives the same pieces as marking protected separators
// with '*' in a working copy, cutting the copy at the separator and restoring
// '*' in the new pieces: a byte cuts when it is the separator and either the
// flag is outside, or it is the quote itself, or the separator is '*' (a
// marked separator then still cuts).
int Split(std::string text, std::vector<std::string>* list, char separator, char quote)
{
    const bool placeholderCuts = separator == kPlaceholder;
    const std::size_t size = text.size();
    bool inside = false;
    bool hasPlaceholder = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == kPlaceholder)
            hasPlaceholder = true;
        bool cuts;
        if (c == quote) {
            inside = !inside;
            cuts = c == separator;
        } else {
            cuts = c == separator && (!inside || placeholderCuts);
        }
        if (cuts) {
            AppendRestored(list, text, start, i, hasPlaceholder && !placeholderCuts, separator);
            start = i + 1;
            hasPlaceholder = false;
        }
    }
    AppendRestored(list, text, start, size, hasPlaceholder && !placeholderCuts, separator);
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
