// What the fragment's set-property actions put into CustomActionData, taken
// apart. Portable C++.
#pragma once

#include "WideText.h"

#include <string>

namespace MsiAction {

// Configure's CustomActionData: "<application name><TAB><material path>".
// Cut at the first TAB: the name is what stands before it, the path all that
// follows (further TABs included). Without a TAB the whole text is the name
// and the path is empty.
//   L"App\tD:\\Course Material" -> {L"App", L"D:\\Course Material"}
//   L"App"                      -> {L"App", L""}
struct ConfigureData {
    AdvancedEntrySilent::WideText AppName;
    AdvancedEntrySilent::WideText MaterialPath;
};
ConfigureData SplitConfigureData(const AdvancedEntrySilent::WideText& data);

// `text` with every '[', ']', '{' and '}' written as "[\c]", so that
// Windows Installer's formatting of a logged message shows it as it is.
//   "a [b]" -> "a [\\[]b[\\]]"
std::string EscapedForFormatting(const std::string& text);

}  // namespace MsiAction
