// A text in the two spellings the Win32 API takes, the one type for every
// name and folder the core hands on. Portable C++.
#pragma once

#include "WideText.h"

#include <optional>
#include <string>

namespace AdvancedEntrySilent {

// UTF-16 always; the ANSI code page's bytes when the text has an exact
// spelling there (nullopt when it has none), character for character the
// same text.
struct TwoSpellings {
    WideText Wide;
    std::optional<std::string> Ansi;
};

}  // namespace AdvancedEntrySilent
