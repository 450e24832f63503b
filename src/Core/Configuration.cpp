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
    const WideText& folder = plan.Folder.Wide;
    const std::size_t separator = !folder.empty() && folder.back() == L'\\' ? 0 : 1;
    return folder.size() + separator + WideView(kIndexFileName).size() >= MAX_PATH;
}

// The option as the byte rules read it from `commandLine`, with `leadByte`
// telling the code page's two-byte characters.
PathOption FromCommandLine(TextView commandLine, LeadByteTest leadByte)
{
    PathOption path;
    switch (MaterialPathOption(commandLine, path.Value, leadByte)) {
    case Found::Yes:
        path.Status = path.Value.empty() ? PathOption::State::Cleared : PathOption::State::Set;
        return path;
    case Found::NoMemory: path.Status = PathOption::State::NoMemory; return path;
    case Found::No: break;
    }
    switch (RefusedPathOption(commandLine, path.Rule, leadByte)) {
    case Found::Yes: path.Status = PathOption::State::Refused; break;
    case Found::NoMemory: path.Status = PathOption::State::NoMemory; break;
    case Found::No: break;
    }
    return path;
}

bool AnsiLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

// UTF-8 from UTF-16 in `utf8`. A lone surrogate comes out as U+FFFD, which no
// ANSI code page spells. Found::No when the conversion fails.
Found Utf8FromWide(WideView wide, Text& utf8)
{
    Text converted;
    if (wide.empty()) {
        utf8 = std::move(converted);
        return Found::Yes;
    }
    if (wide.size() > INT_MAX / 4)
        return Found::No;
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return Found::No;
    if (!converted.Resize(static_cast<std::size_t>(size)))
        return Found::NoMemory;
    if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, converted.data(), size, nullptr, nullptr) != size)
        return Found::No;
    utf8 = std::move(converted);
    return Found::Yes;
}

PathOption NotText(Found found)
{
    PathOption path;
    path.Status = found == Found::NoMemory ? PathOption::State::NoMemory : PathOption::State::NotText;
    return path;
}

}  // namespace

Found AppNameFromAnsi(TextView name, AppNameText& appName)
{
    AppNameText taken;
    const Found wide = WideFromAnsi(name, taken.Wide);
    if (wide != Found::Yes)
        return wide;
    if (!taken.Ansi.emplace().Assign(name))
        return Found::NoMemory;
    appName = std::move(taken);
    return Found::Yes;
}

bool AppNameFromWide(WideView name, AppNameText& appName)
{
    AppNameText taken;
    if (!taken.Wide.Assign(name))
        return false;
    Text ansi;
    switch (AnsiFromWide(name, ansi)) {
    case Found::Yes: taken.Ansi = std::move(ansi); break;
    case Found::No: break;
    case Found::NoMemory: return false;
    }
    appName = std::move(taken);
    return true;
}

PathOption PathOptionFromAnsi(TextView commandLine)
{
    return FromCommandLine(commandLine, AnsiLeadByte);
}

PathOption PathOptionFromWide(WideView commandLine)
{
    // UTF-8's multibyte characters hold no ASCII byte, so the byte rules cut
    // the option exactly where they cut the ANSI spelling of the same line.
    Text utf8;
    const Found converted = Utf8FromWide(commandLine, utf8);
    if (converted != Found::Yes)
        return NotText(converted);
    PathOption path = FromCommandLine(utf8, nullptr);
    if (path.Status != PathOption::State::Set)
        return path;
    WideText wide;
    const Found back = WideFromCodePage(CP_UTF8, path.Value, wide);
    if (back != Found::Yes)
        return NotText(back);
    const Found ansi = AnsiFromWide(wide, path.Value);
    if (ansi != Found::Yes)
        return NotText(ansi);
    return path;
}

PathOption PathOptionFromValue(WideView value)
{
    PathOption path;
    if (value.empty())
        return path;
    // Control characters are ASCII: their UTF-8 bytes are those the rule
    // looks for, and no multibyte character holds one.
    Text utf8;
    const Found converted = Utf8FromWide(value, utf8);
    if (converted == Found::NoMemory)
        return NotText(converted);
    if (converted == Found::Yes) {
        if (const char* rule = RefusedPathValue(utf8)) {
            path.Status = PathOption::State::Refused;
            path.Rule = rule;
            return path;
        }
    }
    const Found ansi = converted == Found::Yes ? AnsiFromWide(value, path.Value) : Found::No;
    if (ansi != Found::Yes)
        return NotText(ansi);
    path.Status = PathOption::State::Set;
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
    DataFolderPlan planned;
    if (!JoinPath(documents.Wide, appName.Wide, planned.Folder.Wide))
        return VerdictOf(Outcome::OutOfMemory);
    if (appName.Ansi) {
        const bool endsInBackslash = documents.Wide.back() == L'\\';
        Text& ansi = planned.Folder.Ansi.emplace();
        if (!ansi.Append(*documents.Ansi) || (!endsInBackslash && !ansi.Append('\\')) || !ansi.Append(*appName.Ansi))
            return VerdictOf(Outcome::OutOfMemory);
    } else {
        Text ansi;
        switch (AnsiFromWide(planned.Folder.Wide, ansi)) {
        case Found::Yes: planned.Folder.Ansi = std::move(ansi); break;
        case Found::No: break;
        case Found::NoMemory: return VerdictOf(Outcome::OutOfMemory);
        }
    }
    if (!planned.AppName.Assign(appName.Wide))
        return VerdictOf(Outcome::OutOfMemory);
    planned.Documents = std::move(documents.Wide);
    plan = std::move(planned);
    return std::nullopt;
}

namespace {

// The folder handed, as a verdict's detail.
TextView Handed(const DataFolderPlan& plan)
{
    return plan.Folder.Ansi ? plan.Folder.Ansi->view() : TextView();
}

// Why nothing is written for `path` into the folder of `plan`, or nullopt
// when the write goes ahead: the option says so, or index.dat's path is too
// long for the application to open.
StepStop NothingToWrite(const DataFolderPlan& plan, const PathOption& path)
{
    const TextView handed = Handed(plan);
    switch (path.Status) {
    case PathOption::State::Absent: return VerdictOf(Outcome::NoPathOption, handed);
    case PathOption::State::Cleared: return VerdictOf(Outcome::PathCleared, handed);
    case PathOption::State::NotText: return VerdictOf(Outcome::PathNotText, handed);
    case PathOption::State::Refused: return VerdictOf(Outcome::PathOptionRefused, path.Rule);
    case PathOption::State::NoMemory: return VerdictOf(Outcome::OutOfMemory);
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

// Writes index.dat for `path` (set) into the data folder `use` holds. The
// file's bytes are made before the folder is touched.
Verdict WriteHeld(const DataFolderPlan& plan, const PathOption& path, FolderUse use, ConfigureSteps* steps)
{
    // Whatever the steps end as, the verdict names the handed folder.
    Verdict verdict = VerdictOf(Outcome::Written, Handed(plan));
    Text bytes;
    if (verdict.Outcome == Outcome::OutOfMemory || !ConfigFileBytes(path.Value, bytes))
        return VerdictOf(Outcome::OutOfMemory);
    ScopedHandle heldFolder;
    StepFailure failure = OpenPlainDataFolder(plan.Documents, plan.AppName, use, heldFolder, steps);
    if (!failure && steps != nullptr)
        failure = steps->BeforeReplacing(heldFolder.Get());
    if (!failure)
        failure = ReplaceFileWhole(heldFolder.Get(), kIndexFileName, bytes);
    if (failure)
        verdict.Outcome = *failure;
    return verdict;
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
    if (path.Status == PathOption::State::NoMemory)
        return VerdictOf(Outcome::OutOfMemory);
    DataFolderPlan plan;
    if (StepStop stop = PlanDataFolder(appName, plan))
        return std::move(*stop);
    HandedFolder handed;
    if (!CopySpellings(plan.Folder, handed))
        return VerdictOf(Outcome::OutOfMemory);
    StepStop nothing = NothingToWrite(plan, path);
    if (!nothing) {
        Verdict written = WriteHeld(plan, path, FolderUse::MakeAndWrite, steps);
        if (written.Outcome != Outcome::OutOfMemory)
            folder = std::move(handed);
        return written;
    }
    // The folder is made as an installer makes the folder it is handed, but
    // never for a name whose index.dat could not be written.
    if (!FilePathTooLong(plan) && nothing->Outcome != Outcome::OutOfMemory) {
        ScopedHandle made;
        if (OpenPlainDataFolder(plan.Documents, plan.AppName, FolderUse::MakeAndWrite, made, steps) ==
            Outcome::OutOfMemory)
            return VerdictOf(Outcome::OutOfMemory);
    }
    if (nothing->Outcome != Outcome::OutOfMemory)
        folder = std::move(handed);
    return std::move(*nothing);
}

Verdict RemoveConfiguration(const AppNameText& appName)
{
    DataFolderPlan plan;
    if (StepStop stop = PlanDataFolder(appName, plan))
        return std::move(*stop);
    return VerdictOf(RemoveDataFolder(plan), Handed(plan));
}

}  // namespace AdvancedEntrySilent
