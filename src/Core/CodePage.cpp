#include "CodePage.h"

#include <windows.h>

#include <climits>
#include <utility>

namespace AdvancedEntrySilent {
namespace {

// What a conversion that gave nothing means: no memory, or no text.
Found Unconverted()
{
    return GetLastError() == ERROR_NOT_ENOUGH_MEMORY || GetLastError() == ERROR_OUTOFMEMORY ? Found::NoMemory
                                                                                             : Found::No;
}

}  // namespace

Found WideFromCodePage(unsigned int codePage, TextView text, WideText& wide)
{
    WideText converted;
    if (text.empty()) {
        wide = std::move(converted);
        return Found::Yes;
    }
    if (text.size() > INT_MAX)
        return Found::No;
    const int bytes = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    if (length <= 0)
        return Unconverted();
    if (!converted.Resize(static_cast<std::size_t>(length)))
        return Found::NoMemory;
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), bytes, converted.data(), length) != length)
        return Unconverted();
    wide = std::move(converted);
    return Found::Yes;
}

Found WideFromAnsi(TextView ansi, WideText& wide)
{
    return WideFromCodePage(CP_ACP, ansi, wide);
}

Found AnsiFromWide(WideView wide, Text& ansi)
{
    Text converted;
    if (wide.empty()) {
        ansi = std::move(converted);
        return Found::Yes;
    }
    if (wide.size() > INT_MAX)
        return Found::No;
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
        return Unconverted();
    if (!converted.Resize(static_cast<std::size_t>(length)))
        return Found::NoMemory;
    if (WideCharToMultiByte(CP_ACP, flags, wide.data(), units, converted.data(), length, nullptr, nullptr) != length)
        return Unconverted();
    WideText back;
    const Found backFound = WideFromAnsi(converted, back);
    if (backFound != Found::Yes)
        return backFound;
    if (back != wide)
        return Found::No;
    ansi = std::move(converted);
    return Found::Yes;
}

}  // namespace AdvancedEntrySilent
