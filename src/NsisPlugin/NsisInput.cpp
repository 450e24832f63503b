#include "NsisInput.h"

namespace NsisPlugin {

using AdvancedEntrySilent::Found;

#ifdef ADVANCEDENTRYSILENT_NSIS_UNICODE

Found AppNameFromNsis(NsisView name, AdvancedEntrySilent::AppNameText& appName)
{
    return AdvancedEntrySilent::AppNameFromWide(name, appName) ? Found::Yes : Found::NoMemory;
}

AdvancedEntrySilent::PathOption PathFromNsis(NsisView commandLine)
{
    return AdvancedEntrySilent::PathOptionFromWide(commandLine);
}

#else

Found AppNameFromNsis(NsisView name, AdvancedEntrySilent::AppNameText& appName)
{
    return AdvancedEntrySilent::AppNameFromAnsi(name, appName);
}

AdvancedEntrySilent::PathOption PathFromNsis(NsisView commandLine)
{
    return AdvancedEntrySilent::PathOptionFromAnsi(commandLine);
}

#endif

}  // namespace NsisPlugin
