#include "CodePage.h"

#include <windows.h>

#include <climits>

namespace AdvancedEntrySilent {

std::optional<WideText> WideFromCodePage(unsigned int codePage, const std::string& text)
{
    if (text.empty())
        return WideText();
    if (text.size() > INT_MAX)
        return std::nullopt;
    const int bytes = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    WideText wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), bytes, &wide[0], length) != length)
        return std::nullopt;
    return wide;
}

std::optional<WideText> WideFromAnsi(const std::string& ansi)
{
    return WideFromCodePage(CP_ACP, ansi);
}

std::optional<std::string> AnsiFromWide(const WideText& wide)
{
    if (wide.empty())
        return std::string();
    if (wide.size() > INT_MAX)
        return std::nullopt;
    const int units = static_cast<int>(wide.size());
    // WC_NO_BEST_FIT_CHARS turns a best-fit character into the default one;
    // code pages that take no flags (UTF-8 as the ANSI code page) refuse it,
    // and then convert without. Either way the text must come back whole.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int length = WideCharToMultiByte(CP_ACP, flags, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (length <= 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        length = WideCharToMultiByte(CP_ACP, flags, wide.data(), units, nullptr, 0, nullptr, nullptr);
    }
    if (length <= 0)
        return std::nullopt;
    std::string ansi(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_ACP, flags, wide.data(), units, &ansi[0], length, nullptr, nullptr) != length)
        return std::nullopt;
    const std::optional<WideText> back = WideFromAnsi(ansi);
    if (!back || *back != wide)
        return std::nullopt;
    return ansi;
}

}  // namespace AdvancedEntrySilent
