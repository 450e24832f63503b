// Pieces of a string by mark or count, comparison, and the umlaut stand-ins:
// the std::string forms of the ranges in TextRanges.h.
#include "NStringTool.h"
#include "TextRanges.h"

#include <stdexcept>

namespace NStringTool {
namespace {

std::string Piece(const std::string& text, Ranges::Range piece)
{
    return std::string(text.data() + piece.offset, piece.size);
}

// The count's piece; std::out_of_range, raised by the standard library's own
// helper (this code is built without exceptions), when it does not fit.
std::string CountedPiece(const std::string& text, int count, bool (*find)(std::size_t, int, Ranges::Range*),
                         const char* what)
{
    Ranges::Range piece;
    if (!find(text.size(), count, &piece))
        std::__throw_out_of_range(what);
    return Piece(text, piece);
}

}  // namespace

std::string RemoveExtension(const std::string& text)
{
    return Piece(text, Ranges::RemoveExtensionRange(text.data(), text.size()));
}

std::string Cut(const std::string& text, char mark)
{
    return Piece(text, Ranges::CutRange(text.data(), text.size(), mark));
}

std::string First(const std::string& text, int count)
{
    return CountedPiece(text, count, Ranges::FirstRange, "NStringTool::First: count exceeds the length");
}

std::string Last(const std::string& text, int count)
{
    return CountedPiece(text, count, Ranges::LastRange, "NStringTool::Last: count exceeds the length");
}

bool CompareStrings(const std::string& left, const std::string& right, bool /*flag*/)
{
    return Ranges::CompareStrings(left.data(), left.size(), right.data(), right.size());
}

std::string FilterUmlaut(const std::string& text)
{
    return Piece(text, Ranges::FilterUmlautRange(text.size()));
}

void RemoveUmlaut(char* /*buffer*/, bool /*flag*/)
{
}

}  // namespace NStringTool
