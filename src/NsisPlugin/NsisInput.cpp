/*
 * Picks at compile time whether NSIS text goes through the core's wide or ANSI conversions; both
 * branches define the same two functions, so RunConfigure and RunRemove call them alike in either
 * build.
 */
#include "NsisInput.h"

namespace NsisPlugin {

#ifdef ADVANCEDENTRYSILENT_NSIS_UNICODE

std::optional<AdvancedEntrySilent::AppNameText> AppNameFromNsis(const NsisText& name)
{
    return AdvancedEntrySilent::AppNameFromWide(name);
}

AdvancedEntrySilent::PathOption PathFromNsis(const NsisText& commandLine)
{
    return AdvancedEntrySilent::PathOptionFromWide(commandLine);
}

#else

std::optional<AdvancedEntrySilent::AppNameText> AppNameFromNsis(const NsisText& name)
{
    return AdvancedEntrySilent::AppNameFromAnsi(name);
}

AdvancedEntrySilent::PathOption PathFromNsis(const NsisText& commandLine)
{
    return AdvancedEntrySilent::PathOptionFromAnsi(commandLine);
}

#endif

}  // namespace NsisPlugin
