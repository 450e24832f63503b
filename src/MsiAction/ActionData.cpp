/*
 * Splits an action's data into name and path, and escapes text for a logged message.
 */
#include "ActionData.h"

namespace MsiAction {

ConfigureData SplitConfigureData(const AdvancedEntrySilent::WideText& data)
{
    ConfigureData parts;
    const auto tab = data.find(L'\t');
    if (tab == AdvancedEntrySilent::WideText::npos) {
        parts.AppName = data;
        return parts;
    }
    parts.AppName = data.substr(0, tab);
    // A TAB at the very end makes tab + 1 equal the size, which substr accepts, giving an empty
    // path.
    parts.MaterialPath = data.substr(tab + 1);
    return parts;
}

std::string EscapedForFormatting(const std::string& text)
{
    // A separate string, so that the brackets an escape adds are not escaped again.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '[' || c == ']' || c == '{' || c == '}') {
            escaped += "[\\";
            escaped += c;
            escaped += ']';
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace MsiAction
