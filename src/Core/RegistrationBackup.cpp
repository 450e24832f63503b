#include "RegistrationBackup.h"

#include "AppName.h"
#include "ApplicationRecords.h"
#include "DataFolderRegistration.h"
#include "ScopedKey.h"

#include <optional>
#include <utility>

namespace AdvancedEntrySilent {
namespace {

constexpr const wchar_t* kStep = L"Register";
constexpr const wchar_t* kAppNameValue = L"AppName";
constexpr const wchar_t* kPresentValue = L"Present";
constexpr const wchar_t* kTypeValue = L"Type";
constexpr const wchar_t* kDataValue = L"Data";
constexpr const wchar_t* kRecordMadeValue = L"RecordMade";
constexpr const wchar_t* kRecordsKeyMadeValue = L"RecordsKeyMade";
constexpr const wchar_t* kMarkerMadeValue = L"MarkerMade";
constexpr const char* kRecorder = "AdvancedEntrySilentMsi";
constexpr REGSAM kView = KEY_WOW64_32KEY;
// A registry value can be far larger; DataFolder is a path.
constexpr std::size_t kLargestValue = 1u << 16;

// A value as it is stored: its type and bytes.
struct Stored {
    bool Present = false;
    DWORD Type = REG_NONE;
    Text Data;
};

// ERROR_SUCCESS with `stored` filled (Present false when there is no key or
// value), ERROR_NOT_ENOUGH_MEMORY, or the registry's error.
LONG ReadDataFolder(Stored& stored)
{
    ScopedKey key;
    LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_QUERY_VALUE | kView, key.Receive());
    if (status == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS)
        return status;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        status = RegQueryValueExA(key.Get(), kValueName, nullptr, &stored.Type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            break;
        if (size > kLargestValue) {
            status = ERROR_MORE_DATA;
            break;
        }
        stored.Data.clear();
        if (!stored.Data.Resize(size))
            return ERROR_NOT_ENOUGH_MEMORY;
        DWORD got = size;
        status = RegQueryValueExA(key.Get(), kValueName, nullptr, &stored.Type,
                                  reinterpret_cast<BYTE*>(stored.Data.data()), &got);
        if (status == ERROR_SUCCESS) {
            stored.Data.Cut(got);
            stored.Present = true;
            break;
        }
        if (status != ERROR_MORE_DATA)
            break;
    }
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// Puts DataFolder back as `earlier` says. ERROR_SUCCESS, or the error that
// left it as it is now.
LONG PutBack(const Stored& earlier)
{
    ScopedKey key;
    LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_SET_VALUE | kView, key.Receive());
    if (status == ERROR_FILE_NOT_FOUND && !earlier.Present)
        return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS)
        return status;
    if (earlier.Present)
        status = RegSetValueExA(key.Get(), kValueName, 0, earlier.Type, reinterpret_cast<const BYTE*>(earlier.Data.data()),
                                static_cast<DWORD>(earlier.Data.size()));
    else if ((status = RegDeleteValueA(key.Get(), kValueName)) == ERROR_FILE_NOT_FOUND)
        status = ERROR_SUCCESS;
    return status;
}

// What the application's record was before the registration.
struct EarlierRecord {
    bool KeyThere = false;     // HKLM\...\Quenby\Applications
    bool RecordThere = false;  // the application's value in it
};

EarlierRecord ReadRecord(const WideText& appName)
{
    EarlierRecord earlier;
    ScopedKey parent;
    ScopedKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKeyPathWide, 0, KEY_QUERY_VALUE | kView, parent.Receive()) != ERROR_SUCCESS ||
        RegOpenKeyExW(parent.Get(), kRecordsKeyName, 0, KEY_QUERY_VALUE | kView, key.Receive()) != ERROR_SUCCESS)
        return earlier;
    earlier.KeyThere = true;
    earlier.RecordThere =
        RegQueryValueExW(key.Get(), appName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    return earlier;
}

// Takes back what the registration's record added: the record, the marker,
// the Applications key while it holds nothing.
void ForgetRecord(const WideText& appName, bool recordMade, bool markerMade, bool keyMade)
{
    ScopedKey parent;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKeyPathWide, 0, KEY_SET_VALUE | KEY_QUERY_VALUE | kView,
                      parent.Receive()) != ERROR_SUCCESS)
        return;
    ScopedKey records;
    if (RegOpenKeyExW(parent.Get(), kRecordsKeyName, 0, KEY_SET_VALUE | KEY_QUERY_VALUE | kView, records.Receive()) ==
        ERROR_SUCCESS) {
        if (recordMade)
            RegDeleteValueW(records.Get(), appName.c_str());
        if (markerMade)
            RegDeleteValueW(records.Get(), kEarlierApplications);
        LONG code = ERROR_SUCCESS;
        const std::optional<DWORD> entries = KeyEntryCount(records.Get(), code);
        const bool empty = entries && *entries == 0;
        records.Close();
        if (keyMade && empty)
            RegDeleteKeyW(parent.Get(), kRecordsKeyName);
    }
}

}  // namespace

Verdict RegisterWithBackup(HWND owner, const AppNameText& appName, const InstallIdentity& identity)
{
    if (const std::optional<NameRule> rule = BrokenNameRule(appName.Wide))
        return VerdictOf(Outcome::AppNameRefused, NameRuleText(*rule));
    if (identity.Nonce.empty())
        return RegisterApplication(owner, appName, kRecorder);  // no rollback to come: nothing to keep
    if (!IsUsableIdentity(identity))
        return VerdictOf(Outcome::KeyNotWritable, "the rollback state has no install identity");
    Stored earlier;
    const LONG noted = ReadDataFolder(earlier);
    if (noted == ERROR_NOT_ENOUGH_MEMORY)
        return VerdictOf(Outcome::OutOfMemory);
    if (noted != ERROR_SUCCESS)
        return VerdictOfError(Outcome::KeyNotWritable, "the earlier DataFolder cannot be read", noted);
    const EarlierRecord record = ReadRecord(appName.Wide);
    KeptState state;
    LONG status = state.Create(kStep, identity);
    if (status == ERROR_SUCCESS) {
        status = state.SetText(kAppNameValue, appName.Wide);
        if (status == ERROR_SUCCESS)
            status = state.SetNumber(kRecordMadeValue, record.RecordThere ? 0 : 1);
        if (status == ERROR_SUCCESS)
            status = state.SetNumber(kRecordsKeyMadeValue, record.KeyThere ? 0 : 1);
        if (status == ERROR_SUCCESS)
            status = state.SetNumber(kMarkerMadeValue, earlier.Present && !record.KeyThere ? 1 : 0);
        if (status == ERROR_SUCCESS)
            status = state.SetNumber(kPresentValue, earlier.Present ? 1 : 0);
        if (status == ERROR_SUCCESS && earlier.Present)
            status = state.SetNumber(kTypeValue, earlier.Type);
        if (status == ERROR_SUCCESS && earlier.Present)
            status = state.SetBytes(kDataValue, earlier.Data);
        if (status == ERROR_SUCCESS)
            status = state.Finish();
        if (status != ERROR_SUCCESS)
            state.Delete();
    } else if (status == ERROR_ALREADY_EXISTS) {
        status = ERROR_SUCCESS;  // this install's earlier registration kept what stood before it
    }
    if (status == ERROR_NOT_ENOUGH_MEMORY)
        return VerdictOf(Outcome::OutOfMemory);
    if (status != ERROR_SUCCESS)
        return VerdictOfError(Outcome::KeyNotWritable, "the rollback state could not be kept", status);
    if (StepStop failure = RecordApplication(appName, kRecorder))
        return std::move(*failure);
    return RegisterDataFolder(owner);
}

Verdict RestoreRegistration(const InstallIdentity& identity)
{
    KeptState state;
    const LONG opened = state.Open(kStep, identity);
    if (opened == ERROR_NOT_ENOUGH_MEMORY)
        return VerdictOf(Outcome::OutOfMemory);
    if (opened != ERROR_SUCCESS)
        return VerdictOf(Outcome::NoBackup);
    if (!state.Complete()) {
        state.Delete();  // cut short before DataFolder was changed
        return VerdictOf(Outcome::NoBackup);
    }
    Stored earlier;
    DWORD present = 0;
    WideText appName;
    DWORD recordMade = 0;
    DWORD keyMade = 0;
    DWORD markerMade = 0;
    const bool readable = state.Number(kPresentValue, present) && present <= 1 &&
                          (present == 0 || state.Number(kTypeValue, earlier.Type));
    const Found data = readable && present == 1 ? state.Bytes(kDataValue, kLargestValue, earlier.Data) : Found::Yes;
    const Found name = readable ? state.Text(kAppNameValue, appName) : Found::No;
    if (data == Found::NoMemory || name == Found::NoMemory)
        return VerdictOf(Outcome::OutOfMemory);
    if (!readable || data != Found::Yes || name != Found::Yes || !state.Number(kRecordMadeValue, recordMade) ||
        !state.Number(kRecordsKeyMadeValue, keyMade) || !state.Number(kMarkerMadeValue, markerMade))
        return VerdictOf(Outcome::NoBackup, "the kept state cannot be read");
    earlier.Present = present == 1;
    const LONG status = PutBack(earlier);
    if (status != ERROR_SUCCESS)
        return VerdictOfError(Outcome::KeyNotWritable, nullptr, status);
    ForgetRecord(appName, recordMade == 1, markerMade == 1, keyMade == 1);
    state.Delete();
    return VerdictOf(earlier.Present ? Outcome::Restored : Outcome::Removed);
}

Verdict DiscardRegistrationBackup(const InstallIdentity& identity)
{
    KeptState state;
    const LONG opened = state.Open(kStep, identity);
    if (opened == ERROR_NOT_ENOUGH_MEMORY)
        return VerdictOf(Outcome::OutOfMemory);
    if (opened != ERROR_SUCCESS)
        return VerdictOf(Outcome::NoBackup);
    const LONG status = state.Delete();
    if (status != ERROR_SUCCESS)
        return VerdictOfError(Outcome::KeyNotWritable, nullptr, status);
    return VerdictOf(Outcome::Discarded);
}

}  // namespace AdvancedEntrySilent
