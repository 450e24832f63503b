#include "ConfigurationBackup.h"

#include "DataFolder.h"
#include "FileReplacement.h"
#include "FolderPath.h"
#include "FolderRelative.h"
#include "FolderRemoval.h"
#include "ScopedHandle.h"

#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace AdvancedEntrySilent {
namespace {

constexpr const wchar_t* kIndexName = L"index.dat";
constexpr const wchar_t* kBackupName = L"index.dat.rollback.tmp";
constexpr const char* kHeader = "AdvancedEntrySilent rollback 1\r\n";
constexpr const char* kLevelsKey = "levels-made\t";
constexpr const char* kIndexKey = "index\t";
constexpr std::size_t kLargestIndex = 1u << 20;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Verdict Say(Outcome outcome, std::string detail = std::string())
{
    Verdict verdict;
    verdict.Outcome = outcome;
    verdict.Detail = std::move(detail);
    return verdict;
}

std::string Shown(const DataFolderPlan& plan)
{
    return plan.Folder.Ansi ? *plan.Folder.Ansi : std::string();
}

// What stood in the data folder's place before Configure.
struct Earlier {
    enum class Index { None, Kept, Untouched };
    std::size_t LevelsMade = 0;  // the last levels of the name, made by Configure
    Index Was = Index::None;     // Untouched: there but unreadable, and not to be written
    std::string IndexBytes;
};

Outcome FailureOf(DWORD error)
{
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return Outcome::FileHeld;
    if (error == ERROR_ACCESS_DENIED)
        return Outcome::FileReadOnly;
    return Outcome::WriteFailed;
}

enum class Read { Done, Missing, Failed };

// Reads the file `name` of the held `folder`, which lies at `folderPath`
// (its final path), whole, up to `largest` bytes (more: Failed). A folder of
// that name, a link, and a file found anywhere else than at its own name (a
// link followed all the same, as Wine 8 follows one) count as Missing:
// nothing of the plug-in's is there, and nothing is read through a link.
Read ReadInFolder(HANDLE folder, const WideText& folderPath, const WideText& name, std::size_t largest,
                  std::string& bytes, DWORD& error)
{
    HANDLE opened = nullptr;
    error = OpenInFolder(folder, name, FILE_GENERIC_READ, 0, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, opened);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return Read::Missing;
    if (error != ERROR_SUCCESS)
        return Read::Failed;
    const ScopedHandle file(opened);
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file.Get(), &information)) {
        error = GetLastError();
        return Read::Failed;
    }
    const std::optional<WideText> found = FinalPath(file.Get());
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 || !found ||
        !SamePath(*found, folderPath + L'\\' + name))
        return Read::Missing;
    if (information.nFileSizeHigh != 0 || information.nFileSizeLow > largest) {
        error = ERROR_FILE_TOO_LARGE;
        return Read::Failed;
    }
    bytes.resize(information.nFileSizeLow);
    DWORD done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), &bytes[done], static_cast<DWORD>(bytes.size()) - done, &got, nullptr)) {
            error = GetLastError();
            return Read::Failed;
        }
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(done);
    return Read::Done;
}

std::string Record(const Earlier& earlier)
{
    std::string record = kHeader;
    record += kLevelsKey + std::to_string(earlier.LevelsMade) + "\r\n";
    record += kIndexKey;
    switch (earlier.Was) {
    case Earlier::Index::None: record += "none\r\n"; break;
    case Earlier::Index::Untouched: record += "untouched\r\n"; break;
    case Earlier::Index::Kept: record += "kept\r\n" + earlier.IndexBytes; break;
    }
    return record;
}

// Reads one "KEY<TAB>VALUE<CR><LF>" line at `at`, moving past it.
bool ReadLine(const std::string& record, std::size_t& at, const char* key, std::string& value)
{
    const std::string prefix = key;
    if (record.compare(at, prefix.size(), prefix) != 0)
        return false;
    const std::size_t end = record.find("\r\n", at);
    if (end == std::string::npos)
        return false;
    value = record.substr(at + prefix.size(), end - at - prefix.size());
    at = end + 2;
    return true;
}

bool ParseRecord(const std::string& record, Earlier& earlier)
{
    const std::string header = kHeader;
    if (record.compare(0, header.size(), header) != 0)
        return false;
    std::size_t at = header.size();
    std::string levels;
    std::string index;
    if (!ReadLine(record, at, kLevelsKey, levels) || !ReadLine(record, at, kIndexKey, index))
        return false;
    if (levels.empty() || levels.size() > 3 || levels.find_first_not_of("0123456789") != std::string::npos)
        return false;
    earlier.LevelsMade = 0;
    for (const char digit : levels)
        earlier.LevelsMade = earlier.LevelsMade * 10 + static_cast<std::size_t>(digit - '0');
    if (index == "kept") {
        earlier.Was = Earlier::Index::Kept;
        earlier.IndexBytes = record.substr(at);
        return true;
    }
    if (index == "none")
        earlier.Was = Earlier::Index::None;
    else if (index == "untouched")
        earlier.Was = Earlier::Index::Untouched;
    else
        return false;
    return at == record.size();
}

// The data folder held for writing, with its final path; a failure when it
// cannot be held (DataFolderMissing when a level is missing).
std::optional<Outcome> HoldForWrite(const DataFolderPlan& plan, ScopedHandle& held, WideText& folderPath)
{
    if (const std::optional<Outcome> failure =
            OpenPlainDataFolder(plan.Documents, plan.AppName, FolderUse::Write, held))
        return failure;
    const std::optional<WideText> found = FinalPath(held.Get());
    if (!found) {
        held.Close();
        return Outcome::DataFolderDenied;
    }
    folderPath = *found;
    return std::nullopt;
}

// Notes what Configure is about to change. A verdict when the earlier
// index.dat is there but cannot be kept while a path is to be written.
std::optional<Verdict> NoteEarlier(const DataFolderPlan& plan, const PathOption& path, Earlier& earlier)
{
    // Each level from the top ("Vendor", then "Vendor\App"): the first one
    // missing and those below it are what Configure makes. Any other
    // failure Configure meets as well, and it then makes and writes nothing.
    std::size_t levels = 1;
    for (const wchar_t c : plan.AppName)
        levels += c == L'\\' ? 1 : 0;
    std::size_t cut = 0;
    for (std::size_t level = 1; level < levels; ++level) {
        cut = plan.AppName.find(L'\\', cut + (level > 1 ? 1 : 0));
        ScopedHandle held;
        const std::optional<Outcome> failure =
            OpenPlainDataFolder(plan.Documents, plan.AppName.substr(0, cut), FolderUse::Write, held);
        if (failure) {
            if (*failure == Outcome::DataFolderMissing)
                earlier.LevelsMade = levels - level + 1;
            return std::nullopt;
        }
    }
    ScopedHandle held;
    WideText folderPath;
    if (const std::optional<Outcome> failure = HoldForWrite(plan, held, folderPath)) {
        if (*failure == Outcome::DataFolderMissing)
            earlier.LevelsMade = 1;
        return std::nullopt;
    }
    DWORD error = ERROR_SUCCESS;
    switch (ReadInFolder(held.Get(), folderPath, kIndexName, kLargestIndex, earlier.IndexBytes, error)) {
    case Read::Done: earlier.Was = Earlier::Index::Kept; break;
    case Read::Missing: break;
    case Read::Failed:
        if (path.Status == PathOption::State::Set)
            return Say(error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Outcome::FileHeld
                                                                                          : Outcome::WriteFailed,
                       Shown(plan));
        earlier.Was = Earlier::Index::Untouched;  // Configure writes nothing: a rollback leaves it
        break;
    }
    return std::nullopt;
}

// Puts the earlier index.dat back into the held data folder (at
// `folderPath`), or deletes the one written. A verdict when that fails.
std::optional<Verdict> PutBack(HANDLE folder, const WideText& folderPath, const Earlier& earlier,
                               const std::string& shown)
{
    if (earlier.Was == Earlier::Index::Untouched)
        return std::nullopt;
    if (earlier.Was == Earlier::Index::None) {
        const DWORD error = DeleteFileInFolder(folder, folderPath, kIndexName);
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
            return Say(FailureOf(error), shown);
        return std::nullopt;
    }
    std::string current;
    DWORD error = ERROR_SUCCESS;
    if (ReadInFolder(folder, folderPath, kIndexName, kLargestIndex, current, error) == Read::Done &&
        current == earlier.IndexBytes)
        return std::nullopt;
    if (const std::optional<Outcome> failure = ReplaceFileWhole(folder, kIndexName, earlier.IndexBytes))
        return Say(*failure, shown);
    return std::nullopt;
}

}  // namespace

Verdict ConfigureWithBackup(const AppNameText& appName, const PathOption& path, HandedFolder& folder)
{
    DataFolderPlan plan;
    if (PlanDataFolder(appName, plan))
        return Configure(appName, path, folder);  // refused before anything is made
    Earlier earlier;
    if (const std::optional<Verdict> refusal = NoteEarlier(plan, path, earlier))
        return *refusal;
    const Verdict verdict = Configure(appName, path, folder);

    ScopedHandle held;
    WideText folderPath;
    if (HoldForWrite(plan, held, folderPath))
        return verdict;  // nothing was made or written there
    const std::optional<Outcome> failure = ReplaceFileWhole(held.Get(), kBackupName, Record(earlier));
    if (!failure)
        return verdict;
    // Without the kept state no rollback could undo the write: undo it now.
    PutBack(held.Get(), folderPath, earlier, Shown(plan));
    held.Close();
    RemoveEmptyLevels(plan, earlier.LevelsMade);
    return Say(*failure, Shown(plan));
}

Verdict RestoreConfiguration(const AppNameText& appName)
{
    DataFolderPlan plan;
    if (const std::optional<Verdict> stop = PlanDataFolder(appName, plan))
        return *stop;
    const std::string shown = Shown(plan);
    Earlier earlier;
    {
        ScopedHandle held;
        WideText folderPath;
        if (const std::optional<Outcome> failure = HoldForWrite(plan, held, folderPath))
            return Say(*failure == Outcome::DataFolderMissing ? Outcome::NoBackup : *failure, shown);
        std::string record;
        DWORD error = ERROR_SUCCESS;
        switch (ReadInFolder(held.Get(), folderPath, kBackupName, kLargestIndex + 4096, record, error)) {
        case Read::Missing: return Say(Outcome::NoBackup, shown);
        case Read::Failed: return Say(FailureOf(error), shown);
        case Read::Done: break;
        }
        if (!ParseRecord(record, earlier))
            return Say(Outcome::NoBackup, shown);
        if (const std::optional<Verdict> failed = PutBack(held.Get(), folderPath, earlier, shown))
            return *failed;
        DeleteFileInFolder(held.Get(), folderPath, kBackupName);
    }
    RemoveEmptyLevels(plan, earlier.LevelsMade);
    return Say(earlier.Was == Earlier::Index::None ? Outcome::Removed : Outcome::Restored, shown);
}

Verdict DiscardConfigurationBackup(const AppNameText& appName)
{
    DataFolderPlan plan;
    if (const std::optional<Verdict> stop = PlanDataFolder(appName, plan))
        return *stop;
    const std::string shown = Shown(plan);
    ScopedHandle held;
    WideText folderPath;
    if (const std::optional<Outcome> failure = HoldForWrite(plan, held, folderPath))
        return Say(*failure == Outcome::DataFolderMissing ? Outcome::NoBackup : *failure, shown);
    const DWORD error = DeleteFileInFolder(held.Get(), folderPath, kBackupName);
    if (error == ERROR_FILE_NOT_FOUND)
        return Say(Outcome::NoBackup, shown);
    if (error != ERROR_SUCCESS)
        return Say(FailureOf(error), shown);
    return Say(Outcome::Discarded, shown);
}

}  // namespace AdvancedEntrySilent
