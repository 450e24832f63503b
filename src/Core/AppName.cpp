#include "AppName.h"

#include <cstddef>

namespace AdvancedEntrySilent {
namespace {

bool ForbiddenInName(wchar_t c)
{
    // Covers the NUL as well, which the loop below cannot find because it stops at its own list's
    // terminator.
    if (c < 0x20)
        return true;
    for (const wchar_t* f = L"<>:\"/\\|?*"; *f; ++f)
        if (c == *f)
            return true;
    return false;
}

wchar_t UpperAscii(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool SameAsciiLetters(WideView text, const wchar_t* upper)
{
    std::size_t i = 0;
    for (; i < text.size() && upper[i]; ++i)
        if (UpperAscii(text[i]) != upper[i])
            return false;
    return i == text.size() && !upper[i];
}

// Windows reads the part before the first dot, without trailing blanks, as
// the device name: "NUL", "nul.txt" and "Nul .log" all open the device.
bool IsReservedDeviceName(WideView level)
{
    WideView base = level.Part(0, level.Find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base = base.Part(0, base.size() - 1);
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"})
        if (SameAsciiLetters(base, device))
            return true;
    if (base.size() != 4)
        return false;
    const WideView prefix = base.Part(0, 3);
    if (!SameAsciiLetters(prefix, L"COM") && !SameAsciiLetters(prefix, L"LPT"))
        return false;
    const wchar_t digit = base[3];
    return (digit >= L'1' && digit <= L'9') || digit == 0x00B9 || digit == 0x00B2 || digit == 0x00B3;
}

std::optional<NameRule> BrokenLevelRule(WideView level)
{
    if (level.empty())
        return NameRule::EmptyLevel;
    if (level == WideView(L".") || level == WideView(L".."))
        return NameRule::DotLevel;
    for (const wchar_t c : level)
        if (c == L':')
            return NameRule::DriveOrStream;
    for (const wchar_t c : level)
        if (ForbiddenInName(c))
            return NameRule::ForbiddenCharacter;
    if (level.back() == L'.' || level.back() == L' ')
        return NameRule::TrailingDotOrBlank;
    if (IsReservedDeviceName(level))
        return NameRule::DeviceName;
    return std::nullopt;
}

}  // namespace

std::optional<NameRule> BrokenNameRule(WideView name)
{
    if (name.empty())
        return NameRule::Empty;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.Find(L'\\', start);
        const std::optional<NameRule> rule =
            BrokenLevelRule(name.Part(start, end == WideView::kNone ? WideView::kNone : end - start));
        if (rule || end == WideView::kNone)
            return rule;
        start = end + 1;
    }
}

bool AppNameStaysInFolder(WideView name)
{
    return !BrokenNameRule(name);
}

const char* NameRuleText(NameRule rule)
{
    switch (rule) {
    case NameRule::Empty: return "the name is empty";
    case NameRule::EmptyLevel: return "an empty level (a leading, trailing or doubled backslash)";
    case NameRule::DotLevel: return "a '.' or '..' level";
    case NameRule::DriveOrStream: return "a ':' (a drive or a stream)";
    case NameRule::ForbiddenCharacter: return "a character Windows forbids in names";
    case NameRule::TrailingDotOrBlank: return "a level ending in a dot or a blank";
    case NameRule::DeviceName: return "a reserved device name";
    }
    return "";
}

}  // namespace AdvancedEntrySilent
