// The plug-in's arguments, as NSIS text, turned into what the core takes.
// An ANSI installer hands text in the ANSI code page, exactly as the
// callback-table export gets it; a Unicode installer hands UTF-16.
#pragma once

#include "Configuration.h"
#include "NsisStack.h"

namespace NsisPlugin {

// The application name in both spellings, in `appName` (AppNameFromAnsi or
// AppNameFromWide, as the build's NSIS text is). ANSI: Found::No when the
// bytes are no text of the ANSI code page. Unicode: never Found::No.
// Found::NoMemory when there is no memory for it; `appName` changes only
// with Found::Yes.
AdvancedEntrySilent::Found AppNameFromNsis(NsisView name, AdvancedEntrySilent::AppNameText& appName);

// The `path` option of `commandLine` (PathOptionFromAnsi or
// PathOptionFromWide, as the build's NSIS text is); State::NoMemory when
// there is no memory to read it.
AdvancedEntrySilent::PathOption PathFromNsis(NsisView commandLine);

}  // namespace NsisPlugin
