// Internal to the string tools and their tests: the bracket-aware split with
// a chosen starting depth, so that a test can reach the counter's wrap-around
// without a text of 2^31 brackets. Not part of the public interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace NStringTool {
namespace Internal {

// The bracket-aware Split (see NStringTool.h) starting at `depth`, a 32-bit
// two's complement value: 0x7FFFFFFF is the deepest positive depth, and one
// more opening bracket wraps it to -2^31 (0x80000000), where separators cut.
int SplitBracketed(const std::string& text, std::vector<std::string>* list, char separator, char opening,
                   char closing, std::uint32_t depth);

}  // namespace Internal
}  // namespace NStringTool
