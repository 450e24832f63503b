// The plug-in's arguments, as NSIS text, turned into what the core takes.
// An ANSI installer hands text in the ANSI code page, exactly as the
// callback-table export gets it; a Unicode installer hands UTF-16.
#pragma once

#include "NsisStack.h"
#include "SilentConfiguration.h"

namespace NsisPlugin {

// The application name in both spellings. ANSI: false when the bytes are no
// text of the ANSI code page (the name is then refused as not text).
// Unicode: always true; `Ansi` stays empty when the ANSI code page cannot
// spell the name exactly (the folder is then made and written with the wide
// API only). May throw std::bad_alloc.
bool AppNameFromNsis(const NsisText& name, SilentConfiguration::AppNameText& appName);

// The `path` option of `commandLine` (the rules of MaterialPathOption), its
// value in ANSI bytes. ANSI: the value is taken byte for byte. Unicode: the
// command line is read in UTF-8, whose multibyte characters hold no ASCII
// byte, so the option is cut exactly where the ANSI rules would cut it; a
// value the ANSI code page cannot spell exactly (no best fit) is
// State::NotText, never a text with '?' in it. May throw std::bad_alloc.
SilentConfiguration::PathOption PathFromNsis(const NsisText& commandLine);

}  // namespace NsisPlugin
