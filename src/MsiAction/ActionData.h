// What the Prepare action puts into the deferred actions' CustomActionData,
// and how it is taken apart again. Portable C++.
#pragma once

#include "WideText.h"

#include <cstddef>
#include <initializer_list>

namespace MsiAction {

// The `count` fields one after another, each as its length in UTF-16 units
// (decimal), ':' and its text, nothing between or after them, so that any
// text arrives whole, TABs, colons and digits included. The room is taken
// once, before anything is written. False, with `data` as it was, when there
// is no memory for it.
//   {L"App", L"D:\\M"} -> L"3:App4:D:\\M"
//   {L""}              -> L"0:"
[[nodiscard]] bool JoinFields(const AdvancedEntrySilent::WideView* fields, std::size_t count,
                              AdvancedEntrySilent::WideText& data);
[[nodiscard]] inline bool JoinFields(std::initializer_list<AdvancedEntrySilent::WideView> fields,
                                     AdvancedEntrySilent::WideText& data)
{
    return JoinFields(fields.begin(), fields.size(), data);
}

// The `count` fields of `data` as JoinFields wrote them, into `fields[0]`
// to `fields[count - 1]` as parts of `data` (which must outlive them). Needs
// no memory. False, with every one of the `count` views empty, when `data`
// is not exactly that many (a length of more than 7 digits, or one with a
// leading zero, reaches past the end, or anything left over).
bool SplitFields(AdvancedEntrySilent::WideView data, AdvancedEntrySilent::WideView* fields, std::size_t count);

// `text` with every '[', ']', '{' and '}' written as "[\c]", so that
// Windows Installer's formatting of a logged message shows it as it is.
// False, with `escaped` as it was, when there is no memory for it.
//   "a [b]" -> "a [\\[]b[\\]]"
[[nodiscard]] bool EscapedForFormatting(AdvancedEntrySilent::TextView text, AdvancedEntrySilent::Text& escaped);

}  // namespace MsiAction
