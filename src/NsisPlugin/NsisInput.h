// The plug-in's arguments, as NSIS text, turned into what the core takes.
// An ANSI installer hands text in the ANSI code page, exactly as the
// callback-table export gets it; a Unicode installer hands UTF-16.
#pragma once

#include "Configuration.h"
#include "NsisStack.h"

#include <optional>

namespace NsisPlugin {

// The application name in both spellings (AppNameFromAnsi or
// AppNameFromWide, as the build's NSIS text is). ANSI: nullopt when the
// bytes are no text of the ANSI code page. Unicode: never nullopt. May throw
// std::bad_alloc.
std::optional<AdvancedEntrySilent::AppNameText> AppNameFromNsis(const NsisText& name);

// The `path` option of `commandLine` (PathOptionFromAnsi or
// PathOptionFromWide, as the build's NSIS text is). May throw
// std::bad_alloc.
AdvancedEntrySilent::PathOption PathFromNsis(const NsisText& commandLine);

}  // namespace NsisPlugin
