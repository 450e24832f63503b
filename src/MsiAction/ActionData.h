// What the Prepare action puts into the deferred actions' CustomActionData,
// and how it is taken apart again. Portable C++.
#pragma once

#include "WideText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace MsiAction {

// The fields one after another, each as its length in UTF-16 units
// (decimal), ':' and its text, nothing between or after them, so that any
// text arrives whole, TABs, colons and digits included.
//   {L"App", L"D:\\M"} -> L"3:App4:D:\\M"
//   {L""}              -> L"0:"
AdvancedEntrySilent::WideText JoinFields(const std::vector<AdvancedEntrySilent::WideText>& fields);

// The `count` fields of `data` as JoinFields wrote them; nullopt when
// `data` is not exactly that many (a length of more than 7 digits, or one
// with a leading zero, reaches past the end, or anything left over).
std::optional<std::vector<AdvancedEntrySilent::WideText>> SplitFields(const AdvancedEntrySilent::WideText& data,
                                                                      std::size_t count);

// `text` with every '[', ']', '{' and '}' written as "[\c]", so that
// Windows Installer's formatting of a logged message shows it as it is.
//   "a [b]" -> "a [\\[]b[\\]]"
std::string EscapedForFormatting(const std::string& text);

}  // namespace MsiAction
