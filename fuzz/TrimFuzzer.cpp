// Trimming, and its ranges (TextRanges.h) from an exact-size buffer, which
// must keep what the std::string forms keep. Input: the length of the set (0 to 7), the set's bytes (a NUL
// among them ends the set early, as in any C string), then the text.
#include "FuzzInput.h"
#include "NStringTool.h"
#include "TextRanges.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool InSet(const char* set, char c)
{
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// `result` is text[begin, begin + size) with both of its ends `wanted` (in the
// set or not, as asked), and every byte of the text before and after it is
// not. An empty result means no byte of the text qualifies.
void CheckSpan(const std::string& text, const std::string& result, const char* set, bool inSet)
{
    auto qualifies = [&](char c) { return InSet(set, c) == inSet; };
    if (result.empty()) {
        FUZZ_REQUIRE(std::none_of(text.begin(), text.end(), qualifies));
        return;
    }
    FUZZ_REQUIRE(qualifies(result.front()) && qualifies(result.back()));
    const std::size_t begin = static_cast<std::size_t>(std::find_if(text.begin(), text.end(), qualifies) - text.begin());
    FUZZ_REQUIRE(text.compare(begin, result.size(), result) == 0);
    FUZZ_REQUIRE(std::none_of(text.begin() + static_cast<std::ptrdiff_t>(begin + result.size()), text.end(), qualifies));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Input input(data, size);
    const std::string set = input.Bytes(input.Byte() % 8);
    const std::string text = input.Rest();
    const char* const cset = set.c_str();

    const std::string trimmed = NStringTool::Trim(text, cset);
    CheckSpan(text, trimmed, cset, false);
    const std::string valid = NStringTool::TrimValid(text, cset);
    CheckSpan(text, valid, cset, true);

    // The list forms: every entry as the string form gives it, none added or
    // removed. The text is cut at LF into entries.
    std::vector<std::string> list;
    NStringTool::Split(text, &list, '\n');
    std::vector<std::string> validList = list;
    const std::vector<std::string> original = list;
    FUZZ_REQUIRE(NStringTool::Trim(list, cset) == static_cast<int>(original.size()));
    FUZZ_REQUIRE(NStringTool::TrimValid(validList, cset) == static_cast<int>(original.size()));
    FUZZ_REQUIRE(list.size() == original.size() && validList.size() == original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        FUZZ_REQUIRE(list[i] == NStringTool::Trim(original[i], cset));
        FUZZ_REQUIRE(validList[i] == NStringTool::TrimValid(original[i], cset));
    }

    // Blanks are space and tab only; a text of blanks only comes back whole.
    const std::string blanks = NStringTool::RemoveBlanks(text);
    const bool allBlank = std::all_of(text.begin(), text.end(), NStringTool::IsSpace);
    FUZZ_REQUIRE(blanks == (allBlank ? text : NStringTool::Trim(text, " \t")));
    for (const char c : text)
        FUZZ_REQUIRE(NStringTool::IsSpace(c) == (c == ' ' || c == '\t'));

    namespace R = NStringTool::Ranges;
    const Fuzz::ExactCopy exact(text);
    const auto piece = [&](R::Range r) { return text.substr(r.offset, r.size); };
    FUZZ_REQUIRE(piece(R::TrimRange(exact.data(), exact.size(), cset)) == trimmed);
    FUZZ_REQUIRE(piece(R::TrimValidRange(exact.data(), exact.size(), cset)) == valid);
    FUZZ_REQUIRE(piece(R::RemoveBlanksRange(exact.data(), exact.size())) == blanks);
    std::size_t begin = 0, end = 0;
    if (R::ShortTrimSpan(exact.data(), exact.size(), exact.size(), ' ', '\t', &begin, &end))
        FUZZ_REQUIRE(text.substr(begin, end - begin) == NStringTool::Trim(text, " \t"));
    return 0;
}
