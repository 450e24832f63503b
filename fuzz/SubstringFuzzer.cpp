// Substring and comparison helpers. Input: a count (4 bytes, big-endian), a
// mark byte, the left text's length byte and bytes, then the right text.
#include "FuzzInput.h"
#include "NStringTool.h"
#include "TextRanges.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// First and Last throw std::out_of_range exactly when the count, read as
// unsigned, exceeds the length; otherwise they give their piece.
void CheckFirstAndLast(const std::string& text, std::int32_t count)
{
    const std::uint32_t unsignedCount = static_cast<std::uint32_t>(count);
    const bool inRange = unsignedCount <= text.size();
    bool threw = false;
    try {
        const std::string first = NStringTool::First(text, count);
        FUZZ_REQUIRE(inRange);
        FUZZ_REQUIRE(first == text.substr(unsignedCount));
    } catch (const std::out_of_range&) {
        threw = true;
    }
    FUZZ_REQUIRE(threw == !inRange);

    threw = false;
    try {
        const std::string last = NStringTool::Last(text, count);
        FUZZ_REQUIRE(inRange);
        FUZZ_REQUIRE(last == text.substr(text.size() - unsignedCount));
    } catch (const std::out_of_range&) {
        threw = true;
    }
    FUZZ_REQUIRE(threw == !inRange);
}

// The bytes before the last `mark`, or the text when it has none.
void CheckCut(const std::string& text, char mark)
{
    const std::string cut = NStringTool::Cut(text, mark);
    const std::size_t at = text.rfind(mark);
    FUZZ_REQUIRE(cut == (at == std::string::npos ? text : text.substr(0, at)));
    FUZZ_REQUIRE(NStringTool::RemoveExtension(text) == NStringTool::Cut(text, '.'));
}

// The order by its definition: each string ends at its first NUL; at the
// first differing byte, compared as signed, the smaller one comes first; a
// string that begins another (or equals it) comes after it.
bool ComesBeforeOrEqual(const std::string& left, const std::string& right)
{
    const std::string l = left.substr(0, left.find('\0'));
    const std::string r = right.substr(0, right.find('\0'));
    for (std::size_t i = 0; i < l.size() && i < r.size(); ++i)
        if (l[i] != r[i])
            return static_cast<signed char>(l[i]) < static_cast<signed char>(r[i]);
    return l.size() >= r.size();
}

void CheckCompare(const std::string& left, const std::string& right)
{
    const bool forward = NStringTool::CompareStrings(left, right, false);
    FUZZ_REQUIRE(forward == ComesBeforeOrEqual(left, right));
    FUZZ_REQUIRE(NStringTool::CompareStrings(left, right, true) == forward);
    // A total order: one of the two ways holds, both only for equal strings.
    const bool backward = NStringTool::CompareStrings(right, left, false);
    FUZZ_REQUIRE(forward || backward);
    FUZZ_REQUIRE((forward && backward) == (left.substr(0, left.find('\0')) == right.substr(0, right.find('\0'))));
    FUZZ_REQUIRE(NStringTool::CompareStrings(left, left, false));
}

// The ranges from exact-size buffers give what the std::string forms give;
// a count that does not fit leaves the range untouched.
void CheckRanges(const std::string& left, const std::string& right, std::int32_t count, char mark)
{
    namespace R = NStringTool::Ranges;
    const Fuzz::ExactCopy l(left);
    const Fuzz::ExactCopy r(right);
    const auto piece = [&](R::Range range) { return left.substr(range.offset, range.size); };
    FUZZ_REQUIRE(piece(R::CutRange(l.data(), l.size(), mark)) == NStringTool::Cut(left, mark));
    FUZZ_REQUIRE(piece(R::RemoveExtensionRange(l.data(), l.size())) == NStringTool::RemoveExtension(left));
    FUZZ_REQUIRE(piece(R::FilterUmlautRange(l.size())) == NStringTool::FilterUmlaut(left));
    const bool fits = static_cast<std::uint32_t>(count) <= left.size();
    R::Range first{SIZE_MAX, SIZE_MAX}, last{SIZE_MAX, SIZE_MAX};
    FUZZ_REQUIRE(R::FirstRange(l.size(), count, &first) == fits && R::LastRange(l.size(), count, &last) == fits);
    if (fits)
        FUZZ_REQUIRE(piece(first) == NStringTool::First(left, count) && piece(last) == NStringTool::Last(left, count));
    else
        FUZZ_REQUIRE(first.offset == SIZE_MAX && last.size == SIZE_MAX);
    FUZZ_REQUIRE(R::CompareStrings(l.data(), l.size(), r.data(), r.size()) ==
                 NStringTool::CompareStrings(left, right, false));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Input input(data, size);
    const std::int32_t count = input.Int32();
    const char mark = input.Char();
    const std::string left = input.Bytes(input.Byte());
    const std::string right = input.Rest();

    for (const std::string* text : {&left, &right}) {
        CheckFirstAndLast(*text, count);
        // Counts near the ends matter most: the length itself and one more.
        CheckFirstAndLast(*text, static_cast<std::int32_t>(text->size()) - (count & 1));
        CheckFirstAndLast(*text, static_cast<std::int32_t>(text->size() + 1));
        CheckCut(*text, mark);
        FUZZ_REQUIRE(NStringTool::FilterUmlaut(*text) == *text);
    }
    CheckCompare(left, right);
    CheckRanges(left, right, count, mark);
    CheckRanges(left, right, static_cast<std::int32_t>(left.size()) - (count & 1), mark);

    std::string buffer = right + '\0';
    NStringTool::RemoveUmlaut(&buffer[0], (count & 1) != 0);
    FUZZ_REQUIRE(buffer == right + '\0');
    return 0;
}
