// UTF-16 text inside the module, as the wide Win32 API takes it. Portable C++.
#pragma once

#include <string>

namespace AdvancedEntrySilent {

// A string of wchar_t with traits of its own. libstdc++ ships std::wstring
// prebuilt (explicit instantiation), and linking it statically brings in
// every member it has; this type is instantiated here with only the members
// the module calls.
struct WideCharTraits : std::char_traits<wchar_t> {};
using WideText = std::basic_string<wchar_t, WideCharTraits>;

}  // namespace AdvancedEntrySilent
