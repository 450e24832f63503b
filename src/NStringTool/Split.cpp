// Field splitting: the std::string forms of the walks in TextRanges.h.
#include "NStringTool.h"
#include "SplitInternal.h"
#include "TextRanges.h"

#include <algorithm>
#include <cstring>

namespace NStringTool {
namespace {

using Ranges::kPlaceholder;
using Ranges::Range;

int ListSize(const std::vector<std::string>* list)
{
    return static_cast<int>(list->size());
}

// Appends the piece, its '*' turned into the separator when the text has any.
void AppendRestored(std::vector<std::string>* list, const std::string& text, Range piece, bool hasPlaceholder,
                    char separator)
{
    std::string& appended = list->emplace_back(text, piece.offset, piece.size);
    if (hasPlaceholder)
        Ranges::CopyQuotedPiece(text.data(), piece, separator, &appended[0]);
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

// Counting first costs one fast pass over the text. It pays only where the
// pieces are short, so it runs only when the text's first kSampleSize bytes
// hold short pieces; a short text is counted whole at once.
constexpr std::size_t kSampleSize = 4096;

// The number of pieces the plain form gives when they look short enough to be
// worth reserving for, else 0 (nothing counted beyond the sample).
std::size_t ShortPieces(const char* data, std::size_t size, char separator)
{
    const std::size_t sample = std::min(size, kSampleSize);
    const std::size_t sampled = Ranges::CountPieces(data, sample, separator);
    if (!WorthReserving(sampled, sample))
        return 0;
    return sample == size ? sampled : sampled + Ranges::CountPieces(data + sample, size - sample, separator) - 1;
}

}  // namespace

bool Split(std::string text, std::string& first, std::string& second, char separator)
{
    Range before;
    Range after;
    if (!Ranges::SplitOnce(text.data(), text.size(), separator, &before, &after))
        return false;
    first.assign(text, before.offset, before.size);
    second.assign(text, after.offset, after.size);
    return true;
}

int Split(std::string text, std::vector<std::string>* list, char separator)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    if (const std::size_t pieces = ShortPieces(data, size, separator))
        MakeRoom(list, pieces);
    Ranges::ForEachPiece(data, size, separator, [&](Range piece) {
        if (piece.size == size)
            list->push_back(std::move(text));  // no separator: the text is the one piece, and the last
        else
            list->emplace_back(data + piece.offset, piece.size);
        return true;
    });
    return ListSize(list);
}

// Passes over the text: two in general, one memchr for '*' and the walk
// (memchr from one separator or quote to the next). A third, counting the
// cuts 64 bytes at a time, runs only when the first 4 KiB hold short pieces
// (then reserving the list pays for it).
int Split(std::string text, std::vector<std::string>* list, char separator, char quote)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    const bool restore = separator != kPlaceholder && std::memchr(data, kPlaceholder, size) != nullptr;
    // Every separator cutting gives the most pieces; only when the sample
    // shows that many would be worth reserving for are the real cuts counted.
    if (ShortPieces(data, std::min(size, kSampleSize), separator) != 0) {
        const std::size_t pieces = Ranges::CountQuotedPieces(data, size, separator, quote);
        if (WorthReserving(pieces, size))
            MakeRoom(list, pieces);
    }
    Ranges::ForEachQuotedPiece(data, size, separator, quote, [&](Range piece) {
        AppendRestored(list, text, piece, restore, separator);
        return true;
    });
    return ListSize(list);
}

namespace Internal {

int SplitBracketed(const std::string& text, std::vector<std::string>* list, char separator, char opening,
                   char closing, std::uint32_t depth)
{
    Ranges::ForEachBracketedPiece(text.data(), text.size(), separator, opening, closing, depth, [&](Range piece) {
        std::string& appended = list->emplace_back(piece.size, '\0');
        appended.resize(Ranges::CopyBracketedPiece(text.data(), piece, separator, opening, closing, &appended[0]));
        return true;
    });
    return ListSize(list);
}

}  // namespace Internal

int Split(std::string text, std::vector<std::string>* list, char separator, char opening, char closing)
{
    return Internal::SplitBracketed(text, list, separator, opening, closing, 0);
}

}  // namespace NStringTool
