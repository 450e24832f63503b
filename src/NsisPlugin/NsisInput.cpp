#include "NsisInput.h"

#include "CodePage.h"
#include "MaterialPath.h"

#include <windows.h>

#include <climits>
#include <optional>
#include <string>

namespace NsisPlugin {
namespace {

using SilentConfiguration::PathOption;

PathOption FromValue(const std::optional<std::string>& value)
{
    PathOption path;
    if (value) {
        path.Seen = value->empty() ? PathOption::State::Cleared : PathOption::State::Set;
        path.Value = *value;
    }
    return path;
}

#ifdef ADVANCEDENTRYSILENT_NSIS_UNICODE
using AdvancedEntrySilent::WideText;

// UTF-8 from UTF-16. A lone surrogate comes out as U+FFFD, which no ANSI
// code page spells. nullopt when the conversion fails.
std::optional<std::string> Utf8FromWide(const WideText& wide)
{
    if (wide.empty())
        return std::string();
    if (wide.size() > INT_MAX / 4)
        return std::nullopt;
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::nullopt;
    std::string utf8(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &utf8[0], size, nullptr, nullptr) != size)
        return std::nullopt;
    return utf8;
}

#endif

}  // namespace

#ifdef ADVANCEDENTRYSILENT_NSIS_UNICODE

bool AppNameFromNsis(const NsisText& name, SilentConfiguration::AppNameText& appName)
{
    appName.Wide = name;
    appName.Ansi = AdvancedEntrySilent::AnsiFromWide(name);
    return true;
}

PathOption PathFromNsis(const NsisText& commandLine)
{
    PathOption notText;
    notText.Seen = PathOption::State::NotText;
    const std::optional<std::string> utf8 = Utf8FromWide(commandLine);
    if (!utf8)
        return notText;
    PathOption path = FromValue(SilentConfiguration::MaterialPathOption(*utf8));
    if (path.Seen != PathOption::State::Set)
        return path;
    const std::optional<WideText> wide = AdvancedEntrySilent::WideFromCodePage(CP_UTF8, path.Value);
    if (!wide)
        return notText;
    const std::optional<std::string> ansi = AdvancedEntrySilent::AnsiFromWide(*wide);
    if (!ansi)
        return notText;
    path.Value = *ansi;
    return path;
}

#else

bool AppNameFromNsis(const NsisText& name, SilentConfiguration::AppNameText& appName)
{
    const std::optional<AdvancedEntrySilent::WideText> wide = AdvancedEntrySilent::WideFromAnsi(name);
    if (!wide)
        return false;
    appName.Wide = *wide;
    appName.Ansi = name;
    return true;
}

PathOption PathFromNsis(const NsisText& commandLine)
{
    return FromValue(SilentConfiguration::MaterialPathOption(commandLine));
}

#endif

}  // namespace NsisPlugin
