// The plain and the quote-aware list forms of Split against the plainest
// implementation of their rules: one byte at a time, a working copy with '*'
// for every protected separator, cut, then '*' turned back in the new pieces.
// Input: separator, quote, a length byte, then the text. When the length
// byte is odd, the text is repeated to beyond 4 KiB, so that the forms' paths
// for long texts (counting ahead, reserving) run too.
#include "FuzzInput.h"
#include "NStringTool.h"
#include "QuotedWorkingText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

using FuzzReference::kPlaceholder;
using FuzzReference::QuotedWorkingText;

int ReferencePlain(const std::string& text, List* list, char separator)
{
    std::string piece;
    for (const char c : text) {
        if (c == separator) {
            list->push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    list->push_back(piece);
    return static_cast<int>(list->size());
}

int ReferenceQuoted(const std::string& text, List* list, char separator, char quote)
{
    const std::string working = QuotedWorkingText(text, separator, quote);
    const std::size_t before = list->size();
    const int result = ReferencePlain(working, list, separator);
    for (std::size_t i = before; i < list->size(); ++i)
        for (char& c : (*list)[i])
            if (c == kPlaceholder)
                c = separator;
    return result;
}

// What the list holds before each call: nothing, or entries with the
// separator and '*' in them, which no form may change.
List Held(std::uint8_t choice, char separator)
{
    if (choice & 2)
        return {"p*q", std::string(1, separator), "*", ""};
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Input input(data, size);
    const char separator = input.Char();
    const char quote = input.Char();
    const std::uint8_t length = input.Byte();
    std::string text = input.Rest();
    if ((length & 1) != 0 && !text.empty()) {
        const std::size_t target = 4096 + std::size_t{length} * 8;
        const std::string unit = text;
        while (text.size() < target)
            text += unit;
    }

    List plain = Held(length, separator);
    List plainExpected = plain;
    const int plainResult = NStringTool::Split(text, &plain, separator);
    FUZZ_REQUIRE(plainResult == ReferencePlain(text, &plainExpected, separator));
    FUZZ_REQUIRE(plain == plainExpected);

    List quoted = Held(length, separator);
    List quotedExpected = quoted;
    const int quotedResult = NStringTool::Split(text, &quoted, separator, quote);
    FUZZ_REQUIRE(quotedResult == ReferenceQuoted(text, &quotedExpected, separator, quote));
    FUZZ_REQUIRE(quoted == quotedExpected);
    return 0;
}
