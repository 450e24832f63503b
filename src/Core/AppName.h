// Whether an application name keeps the data folder inside the common
// documents folder. Portable C++: the name is given as UTF-16 (wchar_t on
// Windows), as Windows itself reads file names.
#pragma once

#include "WideText.h"

#include <optional>

namespace AdvancedEntrySilent {

// True when `name` is one or more folder levels joined by single backslashes
// ("App", "Vendor\App") that Windows takes as written. False for:
//   the empty name, and any empty, "." or ".." level (so a leading, trailing
//   or doubled backslash and a UNC prefix);
//   any ':' (a drive or stream), and the other characters Windows forbids in
//   names: < > " / | ? * and the control characters 0x01 to 0x1F;
//   a level ending in '.' or ' ' (Windows drops those, "App." is "App");
//   a reserved device name, in any letter case, alone or before an
//   extension: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 (and COM or
//   LPT with a superscript 1, 2 or 3).
//   L"Vendor\\App" -> true      L"..\\x" -> false      L"nul.txt" -> false
bool AppNameStaysInFolder(WideView name);

// The rules above, one value each.
enum class NameRule {
    Empty,               // the name is empty
    EmptyLevel,          // a leading, trailing or doubled backslash
    DotLevel,            // a "." or ".." level
    DriveOrStream,       // a ':'
    ForbiddenCharacter,  // < > " / | ? * or a control character
    TrailingDotOrBlank,  // a level ending in '.' or ' '
    DeviceName,          // CON, NUL, COM1, ...
};

// The first rule `name` breaks, reading its levels from the left; nullopt
// for a name that stays in its folder.
//   L"Vendor\App" -> nullopt     L"a\..\b" -> NameRule::DotLevel
std::optional<NameRule> BrokenNameRule(WideView name);

// A few words for the rule, e.g. "a '.' or '..' level".
const char* NameRuleText(NameRule rule);

}  // namespace AdvancedEntrySilent
