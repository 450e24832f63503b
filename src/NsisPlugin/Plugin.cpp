// The NSIS plug-in's functions. Each takes its arguments off NSIS's stack,
// runs the same core as the callback-table exports, pushes its results and
// lets no exception cross into the installer. Each says how it ended in one
// line of debug output, as the exports do.
#include "DataFolderCreation.h"
#include "DataFolderRegistration.h"
#include "DataFolderRemoval.h"
#include "NsisInput.h"
#include "NsisStack.h"
#include "SilentConfiguration.h"

#include <windows.h>

#include <string>

namespace {

using AdvancedEntrySilent::Outcome;
using AdvancedEntrySilent::Verdict;
using NsisPlugin::ExtraParameters;
using NsisPlugin::NsisChar;
using NsisPlugin::NsisText;
using NsisPlugin::PoppedEntry;
using NsisPlugin::StackEntry;

#ifdef ADVANCEDENTRYSILENT_NSIS_UNICODE
constexpr const char* kProduct = "AdvancedEntrySilentNsis (x86-unicode)";
#else
constexpr const char* kProduct = "AdvancedEntrySilentNsis (x86-ansi)";
#endif

void Tell(const char* function, const Verdict& verdict) noexcept
{
    try {
        const std::string line =
            AdvancedEntrySilent::OutcomeLine(kProduct, ADVANCEDENTRYSILENT_VERSION, function, verdict);
        OutputDebugStringA(line.c_str());
    } catch (...) {
    }
}

Verdict Say(Outcome outcome)
{
    Verdict verdict;
    verdict.Result = outcome;
    return verdict;
}

// What AdvancedEntry does, with the installer's part (making the folder it
// is handed) done here. `folder` is the data folder once it is known.
Verdict RunConfigure(const PoppedEntry& appNameEntry, const PoppedEntry& commandLineEntry, int stringSize,
                     NsisText& folder)
{
    using namespace SilentConfiguration;
    if (!commandLineEntry.Taken())
        return Say(Outcome::CommandLineNull);
    if (!appNameEntry.Taken())
        return Say(Outcome::AppNameNull);
    AppNameText appName;
    if (!NsisPlugin::AppNameFromNsis(appNameEntry.Text(stringSize), appName))
        return Say(Outcome::AppNameNotText);
    const PathOption path = NsisPlugin::PathFromNsis(commandLineEntry.Text(stringSize));

    DataFolderPlan plan;
    Verdict stop;
    if (!PlanDataFolder(appName, plan, stop))
        return stop;
#ifdef ADVANCEDENTRYSILENT_NSIS_UNICODE
    folder = plan.Folder.Wide;
#else
    // The name came in ANSI, so the folder has its ANSI spelling.
    if (plan.Folder.Ansi)
        folder = *plan.Folder.Ansi;
#endif
    NsisPlugin::MakeDataFolder(plan);
    return WriteConfiguration(plan, path);
}

// The removal behind RemoveConfiguration: nothing for a name that would
// leave its folder.
void RunRemove(const PoppedEntry& appNameEntry, int stringSize)
{
    using namespace SilentConfiguration;
    if (!appNameEntry.Taken())
        return;
    AppNameText appName;
    if (!NsisPlugin::AppNameFromNsis(appNameEntry.Text(stringSize), appName))
        return;
    DataFolderPlan plan;
    Verdict stop;
    if (!PlanDataFolder(appName, plan, stop))
        return;
    NsisPlugin::RemoveDataFolder(plan);
}

}  // namespace

// Configure APPNAME COMMANDLINE: pushes the data folder ("" when none was
// planned, or when it is longer than an NSIS variable holds), then the
// outcome word, which is on top.
extern "C" void __cdecl Configure(HWND, int stringSize, NsisChar*, StackEntry** stackTop, ExtraParameters*)
{
    PoppedEntry appName;
    PoppedEntry commandLine;
    appName.Take(stackTop);
    commandLine.Take(stackTop);

    Verdict verdict = Say(Outcome::OutOfMemory);
    NsisText folder;
    try {
        verdict = RunConfigure(appName, commandLine, stringSize, folder);
    } catch (...) {
        verdict.Result = Outcome::OutOfMemory;
        verdict.Detail.clear();
        folder.clear();
    }
    NsisPlugin::PushText(stackTop, stringSize, folder.data(), folder.size());
    NsisPlugin::PushAscii(stackTop, stringSize, AdvancedEntrySilent::OutcomeWord(verdict.Result));
    Tell("Configure", verdict);
}

// RegisterDataFolder: pushes the outcome word.
extern "C" void __cdecl RegisterDataFolder(HWND parent, int stringSize, NsisChar*, StackEntry** stackTop,
                                           ExtraParameters*)
{
    Verdict verdict = Say(Outcome::OutOfMemory);
    try {
        verdict = DataFolderRegistration::Run(parent);
    } catch (...) {
        verdict.Result = Outcome::OutOfMemory;
        verdict.Detail.clear();
    }
    NsisPlugin::PushAscii(stackTop, stringSize, AdvancedEntrySilent::OutcomeWord(verdict.Result));
    Tell("RegisterDataFolder", verdict);
}

// RemoveConfiguration APPNAME: what an uninstaller calls. Removes index.dat,
// stale index.dat.*.tmp and then the data folder while empty, for a name
// Configure would accept and a plain folder only. Pushes nothing.
extern "C" void __cdecl RemoveConfiguration(HWND, int stringSize, NsisChar*, StackEntry** stackTop,
                                            ExtraParameters*)
{
    PoppedEntry appName;
    appName.Take(stackTop);
    try {
        RunRemove(appName, stringSize);
    } catch (...) {
    }
}
