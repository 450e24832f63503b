#include "HostTableAdapter.h"

#include "Configuration.h"

#include <utility>

namespace AdvancedEntrySilent {

Verdict RunHostTable(const HostFunctionTable* table)
{
    if (!table || !table->PassDataFolder || !table->GetHostVariable)
        return VerdictOf(Outcome::TableNull);

    // Both variables are asked for before either result is looked at; each
    // answer is copied once and only the copies are used.
    const char* const commandLineAnswer = table->GetHostVariable("<InstallerCommandLine>");
    const char* const appNameAnswer = table->GetHostVariable("<AppNameForDLL>");
    if (!commandLineAnswer)
        return VerdictOf(Outcome::CommandLineNull);
    if (!appNameAnswer)
        return VerdictOf(Outcome::AppNameNull);
    Text commandLine;
    if (!commandLine.Assign(commandLineAnswer))
        return VerdictOf(Outcome::OutOfMemory);
    AppNameText appName;
    switch (AppNameFromAnsi(appNameAnswer, appName)) {
    case Found::Yes: break;
    case Found::No: return VerdictOf(Outcome::AppNameNotText);
    case Found::NoMemory: return VerdictOf(Outcome::OutOfMemory);
    }

    const PathOption path = PathOptionFromAnsi(commandLine);
    if (path.Status == PathOption::State::NoMemory)
        return VerdictOf(Outcome::OutOfMemory);
    DataFolderPlan plan;
    if (StepStop stop = PlanDataFolder(appName, plan))
        return std::move(*stop);
    // The name came in ANSI, so the folder has its ANSI spelling.
    table->PassDataFolder(plan.Folder.Ansi->c_str());
    return WriteConfiguration(plan, path);
}

}  // namespace AdvancedEntrySilent
