#include "ConfigurationBackup.h"

#include "ConfigFile.h"
#include "DataFolder.h"
#include "FileReplacement.h"
#include "FolderRelative.h"
#include "FolderRemoval.h"
#include "IndexFileRead.h"
#include "ScopedHandle.h"

#include <windows.h>

#include <optional>
#include <utility>

namespace AdvancedEntrySilent {
namespace {

constexpr const wchar_t* kStep = L"Configure";
constexpr const wchar_t* kAppNameValue = L"AppName";
constexpr const wchar_t* kLevelsValue = L"LevelsMade";
constexpr const wchar_t* kIndexValue = L"Index";
constexpr const wchar_t* kBytesValue = L"Bytes";
constexpr DWORD kLevelsMost = 255;

// What index.dat was before Configure, as the kept state stores it.
enum class Earlier : DWORD {
    None = 0,       // no file, or one not the plug-in's: a rollback removes what stands there
    Kept = 1,       // its bytes are kept: a rollback puts them back
    Untouched = 2,  // Configure writes nothing: a rollback leaves the file alone
};

TextView Shown(const DataFolderPlan& plan)
{
    return plan.Folder.Ansi ? plan.Folder.Ansi->view() : TextView();
}

Verdict KeepFailed(LONG status)
{
    if (status == ERROR_NOT_ENOUGH_MEMORY)
        return VerdictOf(Outcome::OutOfMemory);
    return VerdictOfError(Outcome::KeyNotWritable, "the rollback state could not be kept", status);
}

// Keeps the state before each of Configure's changes, written ahead of it.
class Keeper final : public ConfigureSteps {
public:
    Keeper(const DataFolderPlan& plan, const PathOption& path, const InstallIdentity& identity)
        : plan_(plan), writes_(path.Status == PathOption::State::Set), identity_(identity)
    {
    }

    // Why the state could not be kept (the step stopped there), if so.
    const StepStop& Failure() const { return failure_; }

    StepFailure BeforeMaking(std::size_t levels) override
    {
        // Below a level that is made now there is no index.dat yet.
        levels_ = levels;
        return Store(writes_ ? Earlier::None : Earlier::Untouched, TextView());
    }

    StepFailure BeforeReplacing(void* folder) override
    {
        if (created_ && levels_ > 0)
            return Store(Earlier::None, TextView());
        WideText folderPath;
        switch (FinalPath(folder, folderPath)) {
        case Found::Yes: break;
        case Found::No: return Outcome::DataFolderDenied;
        case Found::NoMemory: return Outcome::OutOfMemory;
        }
        Text bytes;
        // Of what is no file of the plug-in's, nothing is kept: the rollback
        // removes the new file.
        DWORD error = ERROR_SUCCESS;
        switch (ReadIndexFileIn(folder, folderPath, kIndexFileName, bytes, error)) {
        case IndexRead::Whole: return Store(Earlier::Kept, bytes);
        case IndexRead::Missing:
        case IndexRead::NotPlain:
        case IndexRead::TooLarge: return Store(Earlier::None, TextView());
        case IndexRead::Failed: break;
        }
        // What cannot be read could not be put back: it is not replaced.
        const Outcome failure = FileFailure(error);
        failure_ = VerdictOf(failure, Shown(plan_));
        return failure;
    }

private:
    // Stores the state (its first store creates it) and flushes it.
    StepFailure Store(Earlier earlier, TextView bytes)
    {
        LONG status = ERROR_SUCCESS;
        if (!created_) {
            status = state_.Create(kStep, identity_);
            if (status == ERROR_ALREADY_EXISTS) {
                // This install's Configure ran before: its state tells what
                // stood before the install, and stays as it is.
                return std::nullopt;
            }
            if (status == ERROR_SUCCESS)
                status = state_.SetText(kAppNameValue, plan_.AppName);
            if (status == ERROR_SUCCESS)
                status = state_.SetNumber(kLevelsValue, static_cast<DWORD>(levels_));
            created_ = status == ERROR_SUCCESS;
        }
        // The bytes before the word that makes them count.
        if (status == ERROR_SUCCESS)
            status = state_.SetBytes(kBytesValue, bytes);
        if (status == ERROR_SUCCESS)
            status = state_.SetNumber(kIndexValue, static_cast<DWORD>(earlier));
        if (status == ERROR_SUCCESS)
            status = state_.Finish();
        if (status == ERROR_SUCCESS)
            return std::nullopt;
        failure_ = KeepFailed(status);
        return failure_->Outcome;
    }

    const DataFolderPlan& plan_;
    const bool writes_;
    const InstallIdentity& identity_;
    KeptState state_;
    bool created_ = false;
    std::size_t levels_ = 0;
    StepStop failure_;
};

// What a finished kept state says.
struct Kept {
    DWORD LevelsMade = 0;
    Earlier Index = Earlier::Untouched;
    Text Bytes;
};

// Found::No for a state of another name's, or one that cannot be read.
Found ReadKept(const KeptState& state, const DataFolderPlan& plan, Kept& kept)
{
    WideText appName;
    DWORD index = 0;
    const Found name = state.Text(kAppNameValue, appName);
    if (name != Found::Yes)
        return name;
    if (appName != plan.AppName || !state.Number(kLevelsValue, kept.LevelsMade) || kept.LevelsMade > kLevelsMost ||
        !state.Number(kIndexValue, index) || index > 2)
        return Found::No;
    const Found bytes = state.Bytes(kBytesValue, kMaxIndexFileBytes, kept.Bytes);
    if (bytes != Found::Yes)
        return bytes;
    kept.Index = static_cast<Earlier>(index);
    return Found::Yes;
}

// Puts the earlier index.dat back into the held data folder (at
// `folderPath`), or deletes the one written. A verdict when that fails.
StepStop PutBack(HANDLE folder, WideView folderPath, const Kept& kept, TextView shown)
{
    if (kept.Index == Earlier::Untouched)
        return std::nullopt;
    if (kept.Index == Earlier::None) {
        const DWORD error = DeleteFileInFolder(folder, folderPath, kIndexFileName);
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
            return VerdictOf(FileFailure(error), shown);
        return std::nullopt;
    }
    Text current;
    DWORD error = ERROR_SUCCESS;
    if (ReadIndexFileIn(folder, folderPath, kIndexFileName, current, error) == IndexRead::Whole && current == kept.Bytes)
        return std::nullopt;
    if (const StepFailure failure = ReplaceFileWhole(folder, kIndexFileName, kept.Bytes))
        return VerdictOf(*failure, shown);
    return std::nullopt;
}

// Removes the last `count` levels of the data folder while empty; when
// Configure stopped before it made them all, those it made. False when
// there was no memory for it.
bool RemoveMadeLevels(const DataFolderPlan& plan, std::size_t count)
{
    DataFolderPlan made;
    if (!made.Documents.Assign(plan.Documents) || !made.AppName.Assign(plan.AppName))
        return false;
    for (; count > 0; --count) {
        ScopedHandle held;
        const StepFailure failure = OpenPlainDataFolder(made.Documents, made.AppName, FolderUse::Write, held);
        if (!failure)
            break;
        if (*failure == Outcome::OutOfMemory)
            return false;
        const std::size_t cut = made.AppName.FindLast(L'\\');
        if (*failure != Outcome::DataFolderMissing || cut == WideText::kNone)
            return true;
        made.AppName.Cut(cut);
    }
    if (count > 0)
        RemoveEmptyLevels(made, count);
    return true;
}

}  // namespace

Verdict ConfigureWithBackup(const AppNameText& appName, const PathOption& path, const InstallIdentity& identity,
                            HandedFolder& folder)
{
    folder = HandedFolder();
    DataFolderPlan plan;
    if (StepStop stop = PlanDataFolder(appName, plan))
        return std::move(*stop);  // refused before anything is made
    if (identity.Nonce.empty())
        return Configure(appName, path, folder);  // no rollback to come: nothing to keep
    if (!IsUsableIdentity(identity))
        return VerdictOf(Outcome::KeyNotWritable, "the rollback state has no install identity");
    Keeper keeper(plan, path, identity);
    Verdict verdict = Configure(appName, path, folder, &keeper);
    if (keeper.Failure())
        return VerdictOf(keeper.Failure()->Outcome, keeper.Failure()->Detail);
    return verdict;
}

Verdict RestoreConfiguration(const AppNameText& appName, const InstallIdentity& identity)
{
    DataFolderPlan plan;
    if (StepStop stop = PlanDataFolder(appName, plan))
        return std::move(*stop);
    const TextView shown = Shown(plan);
    KeptState state;
    const LONG opened = state.Open(kStep, identity);
    if (opened == ERROR_NOT_ENOUGH_MEMORY)
        return VerdictOf(Outcome::OutOfMemory);
    if (opened != ERROR_SUCCESS)
        return VerdictOf(Outcome::NoBackup, shown);
    Kept kept;
    if (!state.Complete()) {
        // Cut short before Configure changed anything.
        state.Delete();
        return VerdictOf(Outcome::NoBackup, shown);
    }
    switch (ReadKept(state, plan, kept)) {
    case Found::Yes: break;
    case Found::No: return VerdictOf(Outcome::NoBackup, shown);  // another name's, or unreadable: nothing is done by it
    case Found::NoMemory: return VerdictOf(Outcome::OutOfMemory);
    }
    bool folderThere = false;
    {
        ScopedHandle held;
        const StepFailure failure =
            OpenPlainDataFolder(plan.Documents, plan.AppName, FolderUse::Write, held);
        if (failure && *failure != Outcome::DataFolderMissing)
            return VerdictOf(*failure, shown);
        folderThere = !failure;
        if (folderThere) {
            WideText folderPath;
            switch (FinalPath(held.Get(), folderPath)) {
            case Found::Yes: break;
            case Found::No: return VerdictOf(Outcome::DataFolderDenied, shown);
            case Found::NoMemory: return VerdictOf(Outcome::OutOfMemory);
            }
            if (StepStop failed = PutBack(held.Get(), folderPath, kept, shown))
                return std::move(*failed);
            if (kept.Index != Earlier::Untouched && !DeleteReplaceTemporaries(held.Get(), folderPath))
                return VerdictOf(Outcome::OutOfMemory);  // the state stays: a later rollback finishes it
        }
    }
    if (!RemoveMadeLevels(plan, kept.LevelsMade))
        return VerdictOf(Outcome::OutOfMemory);
    state.Delete();
    return VerdictOf(folderThere && kept.Index == Earlier::Kept ? Outcome::Restored : Outcome::Removed, shown);
}

Verdict DiscardConfigurationBackup(const AppNameText& appName, const InstallIdentity& identity)
{
    DataFolderPlan plan;
    StepStop unplanned = PlanDataFolder(appName, plan);
    if (unplanned && unplanned->Outcome == Outcome::OutOfMemory)
        return std::move(*unplanned);
    const TextView shown = unplanned ? TextView() : Shown(plan);
    KeptState state;
    const LONG opened = state.Open(kStep, identity);
    if (opened == ERROR_NOT_ENOUGH_MEMORY)
        return VerdictOf(Outcome::OutOfMemory);
    if (opened != ERROR_SUCCESS)
        return VerdictOf(Outcome::NoBackup, shown);
    const LONG status = state.Delete();
    if (status != ERROR_SUCCESS)
        return VerdictOfError(Outcome::KeyNotWritable, nullptr, status);
    return VerdictOf(Outcome::Discarded, shown);
}

}  // namespace AdvancedEntrySilent
