#include "HostTableAdapter.h"

#include "Configuration.h"

#include <optional>
#include <string>

namespace AdvancedEntrySilent {
namespace {

}  // namespace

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
    const std::string commandLine = commandLineAnswer;
    const std::optional<AppNameText> appName = AppNameFromAnsi(appNameAnswer);
    if (!appName)
        return VerdictOf(Outcome::AppNameNotText);

    const PathOption path = PathOptionFromAnsi(commandLine);
    DataFolderPlan plan;
    if (StepStop stop = PlanDataFolder(*appName, plan))
        return std::move(*stop);
    // The name came in ANSI, so the folder has its ANSI spelling.
    table->PassDataFolder(plan.Folder.Ansi->c_str());
    return WriteConfiguration(plan, path);
}

}  // namespace AdvancedEntrySilent
