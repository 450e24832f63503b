// Conversions between the ANSI code page (CP_ACP) and UTF-16 that never
// guess: a text that does not convert exactly gives nullopt.
#pragma once

#include "WideText.h"

#include <optional>
#include <string>

namespace AdvancedEntrySilent {

// `ansi` as UTF-16, or nullopt when it is not valid text in the ANSI code
// page (MB_ERR_INVALID_CHARS: a lone DBCS lead byte, for instance). The
// empty text gives the empty text.
std::optional<WideText> WideFromAnsi(const std::string& ansi);

// `text` in the code page `codePage` (CP_UTF8, for instance) as UTF-16, as
// strictly as WideFromAnsi.
std::optional<WideText> WideFromCodePage(unsigned int codePage, const std::string& text);

// `wide` in the ANSI code page, or nullopt when a character is lost: one the
// code page cannot spell, or spells only by best fit ("ł" as "l"). The text
// must convert back to exactly `wide`.
std::optional<std::string> AnsiFromWide(const WideText& wide);

}  // namespace AdvancedEntrySilent
