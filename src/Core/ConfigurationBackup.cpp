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
#include <string>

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

std::string Shown(const DataFolderPlan& plan)
{
    return plan.Folder.Ansi ? *plan.Folder.Ansi : std::string();
}

std::string KeepFailed(LONG status)
{
    return "the rollback state could not be kept: error " + std::to_string(status);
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
        return Store(writes_ ? Earlier::None : Earlier::Untouched, std::string());
    }

    StepFailure BeforeReplacing(void* folder) override
    {
        if (created_ && levels_ > 0)
            return Store(Earlier::None, std::string());
        const std::optional<WideText> folderPath = FinalPath(folder);
        if (!folderPath)
            return Outcome::DataFolderDenied;
        std::string bytes;
        // Of what is no file of the plug-in's, nothing is kept: the rollback
        // removes the new file.
        DWORD error = ERROR_SUCCESS;
        switch (ReadIndexFileIn(folder, *folderPath, kIndexFileName, bytes, error)) {
        case IndexRead::Whole: return Store(Earlier::Kept, bytes);
        case IndexRead::Missing:
        case IndexRead::NotPlain:
        case IndexRead::TooLarge: return Store(Earlier::None, std::string());
        case IndexRead::Failed: break;
        }
        // What cannot be read could not be put back: it is not replaced.
        const Outcome failure = FileFailure(error);
        failure_ = VerdictOf(failure, Shown(plan_));
        return failure;
    }

private:
    // Stores the state (its first store creates it) and flushes it.
    StepFailure Store(Earlier earlier, const std::string& bytes)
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
        failure_ = VerdictOf(Outcome::KeyNotWritable, KeepFailed(status));
        return Outcome::KeyNotWritable;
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
    std::string Bytes;
};

bool ReadKept(const KeptState& state, const DataFolderPlan& plan, Kept& kept)
{
    WideText appName;
    DWORD index = 0;
    if (!state.Text(kAppNameValue, appName) || appName != plan.AppName || !state.Number(kLevelsValue, kept.LevelsMade) ||
        kept.LevelsMade > kLevelsMost || !state.Number(kIndexValue, index) || index > 2 ||
        !state.Bytes(kBytesValue, kMaxIndexFileBytes, kept.Bytes))
        return false;
    kept.Index = static_cast<Earlier>(index);
    return true;
}

// Puts the earlier index.dat back into the held data folder (at
// `folderPath`), or deletes the one written. A verdict when that fails.
StepStop PutBack(HANDLE folder, const WideText& folderPath, const Kept& kept, const std::string& shown)
{
    if (kept.Index == Earlier::Untouched)
        return std::nullopt;
    if (kept.Index == Earlier::None) {
        const DWORD error = DeleteFileInFolder(folder, folderPath, kIndexFileName);
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
            return VerdictOf(FileFailure(error), shown);
        return std::nullopt;
    }
    std::string current;
    DWORD error = ERROR_SUCCESS;
    if (ReadIndexFileIn(folder, folderPath, kIndexFileName, current, error) == IndexRead::Whole && current == kept.Bytes)
        return std::nullopt;
    if (const StepFailure failure = ReplaceFileWhole(folder, kIndexFileName, kept.Bytes))
        return VerdictOf(*failure, shown);
    return std::nullopt;
}

// Removes the last `count` levels of the data folder while empty; when
// Configure stopped before it made them all, those it made.
void RemoveMadeLevels(const DataFolderPlan& plan, std::size_t count)
{
    DataFolderPlan made = plan;
    for (; count > 0; --count) {
        ScopedHandle held;
        const StepFailure failure =
            OpenPlainDataFolder(made.Documents, made.AppName, FolderUse::Write, held);
        if (!failure)
            break;
        const std::size_t cut = made.AppName.rfind(L'\\');
        if (*failure != Outcome::DataFolderMissing || cut == WideText::npos)
            return;
        made.AppName.resize(cut);
    }
    if (count > 0)
        RemoveEmptyLevels(made, count);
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
        return *keeper.Failure();
    return verdict;
}

Verdict RestoreConfiguration(const AppNameText& appName, const InstallIdentity& identity)
{
    DataFolderPlan plan;
    if (StepStop stop = PlanDataFolder(appName, plan))
        return std::move(*stop);
    const std::string shown = Shown(plan);
    KeptState state;
    if (state.Open(kStep, identity) != ERROR_SUCCESS)
        return VerdictOf(Outcome::NoBackup, shown);
    Kept kept;
    if (!state.Complete()) {
        // Cut short before Configure changed anything.
        state.Delete();
        return VerdictOf(Outcome::NoBackup, shown);
    }
    if (!ReadKept(state, plan, kept))
        return VerdictOf(Outcome::NoBackup, shown);  // another name's, or unreadable: nothing is done by it
    bool folderThere = false;
    {
        ScopedHandle held;
        const StepFailure failure =
            OpenPlainDataFolder(plan.Documents, plan.AppName, FolderUse::Write, held);
        if (failure && *failure != Outcome::DataFolderMissing)
            return VerdictOf(*failure, shown);
        folderThere = !failure;
        if (folderThere) {
            const std::optional<WideText> folderPath = FinalPath(held.Get());
            if (!folderPath)
                return VerdictOf(Outcome::DataFolderDenied, shown);
            if (StepStop failed = PutBack(held.Get(), *folderPath, kept, shown))
                return std::move(*failed);
            if (kept.Index != Earlier::Untouched)
                DeleteReplaceTemporaries(held.Get(), *folderPath);
        }
    }
    RemoveMadeLevels(plan, kept.LevelsMade);
    state.Delete();
    return VerdictOf(folderThere && kept.Index == Earlier::Kept ? Outcome::Restored : Outcome::Removed, shown);
}

Verdict DiscardConfigurationBackup(const AppNameText& appName, const InstallIdentity& identity)
{
    DataFolderPlan plan;
    const std::string shown = PlanDataFolder(appName, plan) ? std::string() : Shown(plan);
    KeptState state;
    if (state.Open(kStep, identity) != ERROR_SUCCESS)
        return VerdictOf(Outcome::NoBackup, shown);
    const LONG status = state.Delete();
    if (status != ERROR_SUCCESS)
        return VerdictOf(Outcome::KeyNotWritable, "error " + std::to_string(status));
    return VerdictOf(Outcome::Discarded, shown);
}

}  // namespace AdvancedEntrySilent
