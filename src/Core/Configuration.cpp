#include "Configuration.h"

#include "AppName.h"
#include "CodePage.h"
#include "CommonDocuments.h"
#include "ConfigFile.h"
#include "DataFolder.h"
#include "FileReplacement.h"
#include "FolderPath.h"
#include "FolderRemoval.h"
#include "MaterialPath.h"

#include <windows.h>

#include <climits>

namespace AdvancedEntrySilent {
namespace {


// Windows' ANSI file API, which the installed application reads the file
// with, opens paths of fewer than MAX_PATH characters only. A longer path is
// not written (although the extended-length form of the write would reach
// it), and its folder is not made.
bool FilePathTooLong(const DataFolderPlan& plan)
{
    return JoinPath(plan.Folder.Wide, kIndexFileName).size() >= MAX_PATH;
}

// The option as the byte rules read it from `commandLine`, with `leadByte`
// telling the code page's two-byte characters.
PathOption FromCommandLine(const std::string& commandLine, LeadByteTest leadByte)
{
    PathOption path;
    if (const std::optional<std::string> value = MaterialPathOption(commandLine, leadByte)) {
        path.Status = value->empty() ? PathOption::State::Cleared : PathOption::State::Set;
        path.Value = *value;
    } else if (std::optional<std::string> rule = RefusedPathOption(commandLine, leadByte)) {
        path.Status = PathOption::State::Refused;
        path.Rule = std::move(*rule);
    }
    return path;
}

bool AnsiLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

// UTF-8 from UTF-16. A lone surrogate comes out as U+FFFD, which no ANSI
// code page spells. nullopt when the conversion fails.
std::optional<std::string> Utf8FromWide(const WideText& wide)
{
    if (wide.empty())
        return std::string();
    if (wide.size() > INT_MAX / 4)
        return std::nullopt;
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::nullopt;
    std::string utf8(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &utf8[0], size, nullptr, nullptr) != size)
        return std::nullopt;
    return utf8;
}

}  // namespace

std::optional<AppNameText> AppNameFromAnsi(const std::string& name)
{
    std::optional<WideText> wide = WideFromAnsi(name);
    if (!wide)
        return std::nullopt;
    AppNameText appName;
    appName.Wide = std::move(*wide);
    appName.Ansi = name;
    return appName;
}

AppNameText AppNameFromWide(const WideText& name)
{
    AppNameText appName;
    appName.Wide = name;
    appName.Ansi = AnsiFromWide(name);
    return appName;
}

PathOption PathOptionFromAnsi(const std::string& commandLine)
{
    return FromCommandLine(commandLine, AnsiLeadByte);
}

PathOption PathOptionFromWide(const WideText& commandLine)
{
    // UTF-8's multibyte characters hold no ASCII byte, so the byte rules cut
    // the option exactly where they cut the ANSI spelling of the same line.
    PathOption notText;
    notText.Status = PathOption::State::NotText;
    const std::optional<std::string> utf8 = Utf8FromWide(commandLine);
    if (!utf8)
        return notText;
    PathOption path = FromCommandLine(*utf8, nullptr);
    if (path.Status != PathOption::State::Set)
        return path;
    const std::optional<WideText> wide = WideFromCodePage(CP_UTF8, path.Value);
    if (!wide)
        return notText;
    const std::optional<std::string> ansi = AnsiFromWide(*wide);
    if (!ansi)
        return notText;
    path.Value = *ansi;
    return path;
}

PathOption PathOptionFromValue(const WideText& value)
{
    PathOption path;
    if (value.empty())
        return path;
    // Control characters are ASCII: their UTF-8 bytes are those the rule
    // looks for, and no multibyte character holds one.
    const std::optional<std::string> utf8 = Utf8FromWide(value);
    if (utf8) {
        if (std::optional<std::string> rule = RefusedPathValue(*utf8)) {
            path.Status = PathOption::State::Refused;
            path.Rule = std::move(*rule);
            return path;
        }
    }
    const std::optional<std::string> ansi = utf8 ? AnsiFromWide(value) : std::nullopt;
    if (!ansi) {
        path.Status = PathOption::State::NotText;
        return path;
    }
    path.Status = PathOption::State::Set;
    path.Value = *ansi;
    return path;
}

StepStop PlanDataFolder(const AppNameText& appName, DataFolderPlan& plan)
{
    if (const std::optional<NameRule> rule = BrokenNameRule(appName.Wide))
        return VerdictOf(Outcome::AppNameRefused, NameRuleText(*rule));
    Folder documents;
    if (const StepFailure failure = FindCommonDocuments(nullptr, documents))
        return VerdictOf(*failure);

    // Both spellings convert exactly, so the ANSI data folder handed to the
    // installer is the same path as the wide one the file is written into.
    // A drive root ("Q:\") already ends in the backslash.
    plan.Folder.Wide = JoinPath(documents.Wide, appName.Wide);
    if (appName.Ansi) {
        const bool endsInBackslash = documents.Wide.back() == L'\\';
        plan.Folder.Ansi = *documents.Ansi + (endsInBackslash ? "" : "\\") + *appName.Ansi;
    } else {
        plan.Folder.Ansi = AnsiFromWide(plan.Folder.Wide);
    }
    plan.Documents = std::move(documents.Wide);
    plan.AppName = appName.Wide;
    return std::nullopt;
}

namespace {

// Why nothing is written for `path` into the folder of `plan`, or nullopt
// when the write goes ahead: the option says so, or index.dat's path is too
// long for the application to open.
StepStop NothingToWrite(const DataFolderPlan& plan, const PathOption& path)
{
    const std::string handed = plan.Folder.Ansi ? *plan.Folder.Ansi : std::string();
    switch (path.Status) {
    case PathOption::State::Absent: return VerdictOf(Outcome::NoPathOption, handed);
    case PathOption::State::Cleared: return VerdictOf(Outcome::PathCleared, handed);
    case PathOption::State::NotText: return VerdictOf(Outcome::PathNotText, handed);
    case PathOption::State::Refused: return VerdictOf(Outcome::PathOptionRefused, path.Rule);
    case PathOption::State::Set: break;
    }
    if (path.Value.empty())
        return VerdictOf(Outcome::PathCleared, handed);
    if (FilePathTooLong(plan))
        return VerdictOf(Outcome::FilePathTooLong, handed);
    if (ConfigFileSize(path.Value.size()) > kMaxIndexFileBytes)
        return VerdictOf(Outcome::PathTooLong, handed);
    return std::nullopt;
}

// Writes index.dat for `path` (set) into the data folder `use` holds.
Verdict WriteHeld(const DataFolderPlan& plan, const PathOption& path, FolderUse use, ConfigureSteps* steps)
{
    const std::string handed = plan.Folder.Ansi ? *plan.Folder.Ansi : std::string();
    ScopedHandle heldFolder;
    if (const StepFailure failure =
            OpenPlainDataFolder(plan.Documents, plan.AppName, use, heldFolder, steps))
        return VerdictOf(*failure, handed);
    if (steps != nullptr) {
        if (const StepFailure failure = steps->BeforeReplacing(heldFolder.Get()))
            return VerdictOf(*failure, handed);
    }
    if (const StepFailure failure = ReplaceFileWhole(heldFolder.Get(), kIndexFileName, ConfigFileBytes(path.Value)))
        return VerdictOf(*failure, handed);
    return VerdictOf(Outcome::Written, handed);
}

}  // namespace

Verdict WriteConfiguration(const DataFolderPlan& plan, const PathOption& path)
{
    if (StepStop nothing = NothingToWrite(plan, path))
        return std::move(*nothing);
    return WriteHeld(plan, path, FolderUse::Write, nullptr);
}

Verdict Configure(const AppNameText& appName, const PathOption& path, HandedFolder& folder, ConfigureSteps* steps)
{
    folder = HandedFolder();
    DataFolderPlan plan;
    if (StepStop stop = PlanDataFolder(appName, plan))
        return std::move(*stop);
    folder = plan.Folder;
    StepStop nothing = NothingToWrite(plan, path);
    if (!nothing)
        return WriteHeld(plan, path, FolderUse::MakeAndWrite, steps);
    // The folder is made as an installer makes the folder it is handed, but
    // never for a name whose index.dat could not be written.
    if (!FilePathTooLong(plan)) {
        ScopedHandle made;
        OpenPlainDataFolder(plan.Documents, plan.AppName, FolderUse::MakeAndWrite, made, steps);
    }
    return std::move(*nothing);
}

Verdict RemoveConfiguration(const AppNameText& appName)
{
    DataFolderPlan plan;
    if (StepStop stop = PlanDataFolder(appName, plan))
        return std::move(*stop);
    const std::string handed = plan.Folder.Ansi ? *plan.Folder.Ansi : std::string();
    return VerdictOf(RemoveDataFolder(plan), handed);
}

}  // namespace AdvancedEntrySilent
