/*
 * Wraps the registration of the data folder so that an installer can roll it back or commit it.
 * RegisterWithBackup notes the earlier DataFolder value and which key levels are absent, lets
 * RegisterDataFolder write, then keeps the note in a volatile key below kKeyPath.
 * RestoreRegistration reads that key, deletes it and puts the noted state back;
 * DiscardRegistrationBackup just deletes it. The registry is the sole link between these calls, so
 * they need not run in one process.
 */
#include "RegistrationBackup.h"

#include "DataFolderRegistration.h"

#include <string>
#include <vector>

namespace AdvancedEntrySilent {
namespace {

// PutBack spells the same levels out as "SOFTWARE", "Varnholt" and "Quenby"; a change here has to
// be made there too.
constexpr const char* kParentPath = "SOFTWARE\\Varnholt";
constexpr const char* kBackupKey = "Rollback";
// Type and Data are kept when DataFolder had an earlier value; a missing Data tells
// RestoreRegistration that there was none.
constexpr const char* kTypeValue = "Type";
constexpr const char* kDataValue = "Data";
constexpr const char* kLevelsValue = "LevelsMade";

Verdict Say(Outcome outcome, std::string detail = std::string())
{
    Verdict verdict;
    verdict.Outcome = outcome;
    verdict.Detail = std::move(detail);
    return verdict;
}

// An open registry key, closed when it goes out of scope.
class Key {
public:
    Key() = default;
    ~Key()
    {
        if (key_)
            RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Use an object for one Open or CreateVolatile: a second would overwrite key_ without closing
    // the handle it holds.
    LONG Open(HKEY parent, const char* path, REGSAM access)
    {
        return RegOpenKeyExA(parent, path, 0, access, &key_);
    }
    LONG CreateVolatile(HKEY parent, const char* path, REGSAM access)
    {
        // A volatile key lives in memory and is gone after a restart, and so is a rollback state
        // that was neither restored nor discarded. If the key already exists it is opened with its
        // values still in it.
        return RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_VOLATILE, access, nullptr, &key_, nullptr);
    }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// A value as it is stored: its type and bytes.
struct Stored {
    bool Present = false;
    DWORD Type = REG_NONE;
    std::vector<BYTE> Data;
};

// ERROR_SUCCESS with `stored` filled (Present false when there is no such
// value), or the registry's error.
LONG ReadValue(HKEY key, const char* name, Stored& stored)
{
    DWORD size = 0;
    LONG status = RegQueryValueExA(key, name, nullptr, &stored.Type, nullptr, &size);
    // The value may grow between the call that asks its size and the call that reads it.
    // ERROR_MORE_DATA then brings the new size for the next round; after eight reads the loop
    // gives up, so a value that keeps changing cannot hold it forever.
    for (int attempt = 0; status == ERROR_SUCCESS || status == ERROR_MORE_DATA; ++attempt) {
        if (attempt == 8)
            return ERROR_MORE_DATA;
        stored.Data.resize(size);
        DWORD got = size;
        status = RegQueryValueExA(key, name, nullptr, &stored.Type, stored.Data.empty() ? nullptr : stored.Data.data(),
                                  &got);
        if (status == ERROR_SUCCESS) {
            // The value may also have shrunk since its size was asked; what was not filled is cut
            // off.
            stored.Data.resize(got);
            stored.Present = true;
            return ERROR_SUCCESS;
        }
        size = got;
    }
    if (status == ERROR_FILE_NOT_FOUND) {
        stored.Present = false;
        return ERROR_SUCCESS;
    }
    return status;
}

LONG WriteValue(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data)
{
    return RegSetValueExA(key, name, 0, type, data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()));
}

LONG WriteNumber(HKEY key, const char* name, DWORD number)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

// What the registration is about to change.
struct Earlier {
    DWORD LevelsMade = 0;  // 2: Varnholt and Quenby, 1: Quenby, 0: none
    Stored Value;
};

// Has to run before RegisterDataFolder, which may create the levels and overwrite the value. Where
// a level is noted as absent, Value stays not present, since no DataFolder can have stood there.
LONG NoteEarlier(Earlier& earlier)
{
    Key parent;
    if (parent.Open(HKEY_LOCAL_MACHINE, kParentPath, KEY_QUERY_VALUE) != ERROR_SUCCESS) {
        earlier.LevelsMade = 2;
        return ERROR_SUCCESS;
    }
    Key key;
    if (key.Open(HKEY_LOCAL_MACHINE, kKeyPath, KEY_QUERY_VALUE) != ERROR_SUCCESS) {
        earlier.LevelsMade = 1;
        return ERROR_SUCCESS;
    }
    return ReadValue(key.Get(), kValueName, earlier.Value);
}

// Runs after the registration. A failure midway can leave a partial state behind, which the caller
// deletes.
LONG Keep(const Earlier& earlier)
{
    Key backup;
    LONG status = backup.CreateVolatile(HKEY_LOCAL_MACHINE, (std::string(kKeyPath) + "\\" + kBackupKey).c_str(),
                                        KEY_SET_VALUE);
    if (status != ERROR_SUCCESS)
        return status;
    status = WriteNumber(backup.Get(), kLevelsValue, earlier.LevelsMade);
    if (status == ERROR_SUCCESS && earlier.Value.Present) {
        // The data is stored as REG_BINARY, so that the ANSI registry calls do not convert it as
        // they would a string; its real type therefore needs a value of its own.
        status = WriteNumber(backup.Get(), kTypeValue, earlier.Value.Type);
        if (status == ERROR_SUCCESS)
            status = WriteValue(backup.Get(), kDataValue, REG_BINARY, earlier.Value.Data);
    } else if (status == ERROR_SUCCESS) {
        // A kept state from an earlier run may name a value: this one had none.
        RegDeleteValueA(backup.Get(), kTypeValue);
        RegDeleteValueA(backup.Get(), kDataValue);
    }
    return status;
}

bool HoldsNothing(HKEY key)
{
    DWORD subkeys = 0;
    DWORD values = 0;
    // Values have to be counted as well as subkeys: RegDeleteKeyA refuses a key that has subkeys
    // but deletes one that has values, together with them. A failed query counts as not empty.
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS &&
           subkeys == 0 && values == 0;
}

// Deletes `name` below `parentPath` when it holds nothing.
bool DeleteEmptyKey(const char* parentPath, const char* name)
{
    Key parent;
    if (parent.Open(HKEY_LOCAL_MACHINE, parentPath, KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS)
        return false;
    {
        // Closed before the deletion below: Windows removes a deleted key only once its last
        // handle is closed, and PutBack goes on to check whether the level above is empty.
        Key child;
        if (child.Open(parent.Get(), name, KEY_QUERY_VALUE) != ERROR_SUCCESS || !HoldsNothing(child.Get()))
            return false;
    }
    return RegDeleteKeyA(parent.Get(), name) == ERROR_SUCCESS;
}

// Puts `earlier` back: DataFolder as it was, then the levels made while
// empty. ERROR_SUCCESS, or the error that left DataFolder as it is now.
LONG PutBack(const Earlier& earlier)
{
    {
        // The block closes this handle before the key itself may be deleted.
        Key key;
        LONG status = key.Open(HKEY_LOCAL_MACHINE, kKeyPath, KEY_SET_VALUE);
        if (status == ERROR_FILE_NOT_FOUND)
            return ERROR_SUCCESS;
        if (status != ERROR_SUCCESS)
            return status;
        if (earlier.Value.Present)
            status = WriteValue(key.Get(), kValueName, earlier.Value.Type, earlier.Value.Data);
        else if ((status = RegDeleteValueA(key.Get(), kValueName)) == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS;
        if (status != ERROR_SUCCESS)
            return status;
    }
    // Works from the lowest level up. With LevelsMade 2, Quenby goes first and Varnholt only if
    // Quenby went; with 1, Varnholt stood before and is left; with 0, neither is touched. A level
    // that something else has used since stays, and that is no error.
    if (earlier.LevelsMade >= 1 && DeleteEmptyKey(kParentPath, "Quenby") && earlier.LevelsMade >= 2)
        DeleteEmptyKey("SOFTWARE", "Varnholt");
    return ERROR_SUCCESS;
}

// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no kept state), or why it stays.
LONG DeleteKeptState()
{
    // RegDeleteKeyA takes the backup's values along with the key, so they need no deletion of
    // their own.
    Key key;
    LONG status = key.Open(HKEY_LOCAL_MACHINE, kKeyPath, KEY_SET_VALUE);
    if (status == ERROR_SUCCESS)
        status = RegDeleteKeyA(key.Get(), kBackupKey);
    return status;
}

}  // namespace

// The order is note, register, keep: the earlier state can be read only before the write, and is
// kept only once there is a write to undo. Outcome::Stored is returned only when the rollback
// state was kept as well.
Verdict RegisterWithBackup(HWND owner)
{
    Earlier earlier;
    const LONG noted = NoteEarlier(earlier);
    if (noted != ERROR_SUCCESS)
        return Say(Outcome::KeyNotWritable, "the earlier DataFolder cannot be read: error " + std::to_string(noted));
    const Verdict verdict = RegisterDataFolder(owner);
    if (verdict.Outcome != Outcome::Stored) {
        // Nothing was stored; a kept state of an earlier, unfinished run
        // must not be undone by this run's rollback.
        DeleteKeptState();
        return verdict;
    }
    const LONG kept = Keep(earlier);
    if (kept == ERROR_SUCCESS)
        return verdict;
    // Without the kept state no rollback could undo the write: undo it now.
    DeleteKeptState();
    // Comes after DeleteKeptState, because a backup key still standing would be a subkey and keep
    // its level from counting as empty.
    PutBack(earlier);
    return Say(Outcome::KeyNotWritable, "the rollback state could not be kept: error " + std::to_string(kept));
}

Verdict RestoreRegistration()
{
    Earlier earlier;
    {
        // The block closes the backup key before DeleteKeptState deletes it.
        Key backup;
        if (backup.Open(HKEY_LOCAL_MACHINE, (std::string(kKeyPath) + "\\" + kBackupKey).c_str(), KEY_QUERY_VALUE) !=
            ERROR_SUCCESS)
            return Say(Outcome::NoBackup);
        Stored levels;
        Stored type;
        // The kept state is checked in full before anything is changed; type and size are tested
        // first because the bytes are then read as a DWORD.
        if (ReadValue(backup.Get(), kLevelsValue, levels) != ERROR_SUCCESS || !levels.Present ||
            levels.Type != REG_DWORD || levels.Data.size() != sizeof(DWORD) ||
            ReadValue(backup.Get(), kTypeValue, type) != ERROR_SUCCESS ||
            ReadValue(backup.Get(), kDataValue, earlier.Value) != ERROR_SUCCESS)
            return Say(Outcome::NoBackup, "the kept state cannot be read");
        earlier.LevelsMade = *reinterpret_cast<const DWORD*>(levels.Data.data());
        if (earlier.Value.Present) {
            if (!type.Present || type.Type != REG_DWORD || type.Data.size() != sizeof(DWORD))
                return Say(Outcome::NoBackup, "the kept state cannot be read");
            // ReadValue has just set Type to REG_BINARY, the type of the kept copy; the value must
            // go back under its original type.
            earlier.Value.Type = *reinterpret_cast<const DWORD*>(type.Data.data());
        }
    }
    // Deleted before PutBack, which removes a level only when it has no subkey left.
    DeleteKeptState();
    const LONG status = PutBack(earlier);
    if (status != ERROR_SUCCESS)
        return Say(Outcome::KeyNotWritable, "error " + std::to_string(status));
    // Removed means there was no DataFolder before the registration, so undoing it left none.
    return Say(earlier.Value.Present ? Outcome::Restored : Outcome::Removed);
}

// The commit: DataFolder stays as registered, and a later RestoreRegistration finds no backup.
Verdict DiscardRegistrationBackup()
{
    const LONG status = DeleteKeptState();
    if (status == ERROR_FILE_NOT_FOUND)
        return Say(Outcome::NoBackup);
    if (status != ERROR_SUCCESS)
        return Say(Outcome::KeyNotWritable, "error " + std::to_string(status));
    return Say(Outcome::Discarded);
}

}  // namespace AdvancedEntrySilent
