// Conversions between the ANSI code page (CP_ACP) and UTF-16 that never
// guess: a text that does not convert exactly gives nullopt.
#pragma once

#include "WideText.h"


namespace AdvancedEntrySilent {

// `ansi` as UTF-16 in `wide` (Found::Yes), or Found::No when it is not valid
// text in the ANSI code page (MB_ERR_INVALID_CHARS: a lone DBCS lead byte,
// for instance). The empty text gives the empty text. `wide` changes only
// with Found::Yes.
Found WideFromAnsi(TextView ansi, WideText& wide);

// `text` in the code page `codePage` (CP_UTF8, for instance) as UTF-16, as
// strictly as WideFromAnsi.
Found WideFromCodePage(unsigned int codePage, TextView text, WideText& wide);

// `wide` in the ANSI code page, or Found::No when a character is lost: one the
// code page cannot spell, or spells only by best fit ("ł" as "l"). The text
// must convert back to exactly `wide`. As WideFromAnsi, `ansi` changes only
// with Found::Yes.
Found AnsiFromWide(WideView wide, Text& ansi);

}  // namespace AdvancedEntrySilent
