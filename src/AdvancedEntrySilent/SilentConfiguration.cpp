#include "SilentConfiguration.h"

#include "AppName.h"
#include "CodePage.h"
#include "CommonDocuments.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "FileReplacement.h"
#include "FolderPath.h"
#include "MaterialPath.h"

#include <windows.h>

namespace SilentConfiguration {
namespace {

using namespace AdvancedEntrySilent;

constexpr const wchar_t* kFileName = L"index.dat";

Verdict Say(Outcome outcome, std::string detail = std::string())
{
    Verdict verdict;
    verdict.Result = outcome;
    verdict.Detail = std::move(detail);
    return verdict;
}

}  // namespace

bool PlanDataFolder(const AppNameText& appName, DataFolderPlan& plan, Verdict& stop)
{
    const NameRule rule = CheckAppName(appName.Wide);
    if (rule != NameRule::Kept) {
        stop = Say(Outcome::AppNameRefused, NameRuleText(rule));
        return false;
    }
    Folder documents;
    Outcome failure = Outcome::NoDocumentsFolder;
    if (!CommonDocumentsFolder(nullptr, documents, failure)) {
        stop = Say(failure);
        return false;
    }

    // Both spellings convert exactly, so the ANSI data folder handed to the
    // installer is the same path as the wide one the file is written into.
    // A drive root ("Q:\") already ends in the backslash.
    plan.Folder.Wide = JoinPath(documents.Wide, appName.Wide);
    if (appName.Ansi) {
        const bool endsInBackslash = documents.Wide.back() == L'\\';
        plan.Folder.Ansi = documents.Ansi + (endsInBackslash ? "" : "\\") + *appName.Ansi;
    } else {
        plan.Folder.Ansi = AnsiFromWide(plan.Folder.Wide);
    }
    // The file is written below the folder in its normalised form, which the
    // extended-length form needs; the handed folder is spelled as Windows
    // gave it.
    if (!NormalisedFolder(documents.Wide, plan.Documents)) {
        stop = Say(Outcome::NoDocumentsFolder);
        return false;
    }
    plan.AppName = appName.Wide;
    return true;
}

Verdict WriteConfiguration(const DataFolderPlan& plan, const PathOption& path)
{
    const std::string shown = plan.Folder.Ansi ? *plan.Folder.Ansi : std::string();
    switch (path.Seen) {
    case PathOption::State::Absent: return Say(Outcome::NoPathOption, shown);
    case PathOption::State::Cleared: return Say(Outcome::PathCleared, shown);
    case PathOption::State::NotText: return Say(Outcome::PathNotText, shown);
    case PathOption::State::Refused: return Say(Outcome::PathOptionRefused, path.Value);
    case PathOption::State::Set: break;
    }
    if (path.Value.empty())
        return Say(Outcome::PathCleared, shown);

    // Windows' ANSI file API, which the installed application reads the file
    // with, opens paths of fewer than MAX_PATH characters only. A longer path
    // is not written, although the extended-length form used below would
    // reach it.
    if (JoinPath(plan.Folder.Wide, kFileName).size() >= MAX_PATH)
        return Say(Outcome::FilePathTooLong, shown);
    ScopedHandle heldFolder;
    Outcome failure = Outcome::DataFolderDenied;
    if (!OpenPlainDataFolder(plan.Documents, plan.AppName, heldFolder, failure))
        return Say(failure, shown);
    if (!ReplaceFileWhole(heldFolder.Get(), kFileName, ConfigFileBytes(path.Value), failure))
        return Say(failure, shown);
    return Say(Outcome::Written, shown);
}

Verdict Run(const HostFunctionTable* table)
{
    if (!table || !table->PassDataFolder || !table->GetHostVariable)
        return Say(Outcome::TableNull);

    // Both variables are asked for before either result is looked at; each
    // answer is copied once and only the copies are used.
    const char* const commandLineAnswer = table->GetHostVariable("<InstallerCommandLine>");
    const char* const appNameAnswer = table->GetHostVariable("<AppNameForDLL>");
    if (!commandLineAnswer)
        return Say(Outcome::CommandLineNull);
    if (!appNameAnswer)
        return Say(Outcome::AppNameNull);
    const std::string commandLine = commandLineAnswer;
    AppNameText appName;
    appName.Ansi = std::string(appNameAnswer);

    const std::optional<WideText> wideName = WideFromAnsi(*appName.Ansi);
    if (!wideName)
        return Say(Outcome::AppNameNotText);
    appName.Wide = *wideName;

    PathOption path;
    if (const std::optional<std::string> value = MaterialPathOption(commandLine)) {
        path.Seen = value->empty() ? PathOption::State::Cleared : PathOption::State::Set;
        path.Value = *value;
    } else if (std::optional<std::string> rule = RefusedPathOption(commandLine)) {
        path.Seen = PathOption::State::Refused;
        path.Value = std::move(*rule);
    }
    DataFolderPlan plan;
    Verdict stop;
    if (!PlanDataFolder(appName, plan, stop))
        return stop;
    // The name came in ANSI, so the folder has its ANSI spelling.
    table->PassDataFolder(plan.Folder.Ansi->c_str());
    return WriteConfiguration(plan, path);
}

}  // namespace SilentConfiguration
