// A text in the two spellings the Win32 API takes, the one type for every
// name and folder the core hands on. Portable C++.
#pragma once

#include "WideText.h"

#include <optional>

namespace AdvancedEntrySilent {

// UTF-16 always; the ANSI code page's bytes when the text has an exact
// spelling there (nullopt when it has none), character for character the
// same text.
struct TwoSpellings {
    WideText Wide;
    std::optional<Text> Ansi;
};

// `from` copied into `to`; false, with `to` as it was, when there is no
// memory for the copy.
[[nodiscard]] inline bool CopySpellings(const TwoSpellings& from, TwoSpellings& to)
{
    TwoSpellings copy;
    if (!copy.Wide.Assign(from.Wide))
        return false;
    if (from.Ansi && !copy.Ansi.emplace().Assign(*from.Ansi))
        return false;
    to = std::move(copy);
    return true;
}

}  // namespace AdvancedEntrySilent
