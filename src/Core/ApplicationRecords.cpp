#include "ApplicationRecords.h"

#include "AppName.h"
#include "CommonDocuments.h"
#include "DataFolderRegistration.h"
#include "ScopedKey.h"

#include <utility>

namespace AdvancedEntrySilent {
namespace {

constexpr REGSAM kView = KEY_WOW64_32KEY;

Verdict NotWritable(const char* step, LONG code)
{
    return VerdictOfError(Outcome::KeyNotWritable, step, code);
}

// `ascii` widened into `wide`; false when there is no memory for it.
bool Widened(const char* ascii, WideText& wide)
{
    for (const char* c = ascii ? ascii : ""; *c; ++c)
        if (!wide.Append(static_cast<wchar_t>(static_cast<unsigned char>(*c))))
            return false;
    return true;
}

// Whether `key` holds the value `name` (of any type and size); nullopt with
// `code` set when the registry cannot tell.
std::optional<bool> HoldsValue(HKEY key, const wchar_t* name, LONG& code)
{
    code = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr);
    if (code == ERROR_SUCCESS || code == ERROR_MORE_DATA)
        return true;
    if (code == ERROR_FILE_NOT_FOUND)
        return false;
    return std::nullopt;
}

// Quenby, then Varnholt, while each holds nothing; the verdict `done` with a
// detail when an empty key stays.
Verdict PruneEmptyKeys(Verdict done)
{
    for (const KeyLevel& level : kKeyLevels) {
        if (DeleteKeyIfEmpty(level.Parent, level.Name) == EmptyKey::Failed) {
            if (!done.Detail.Assign("an empty key could not be deleted"))
                return VerdictOf(Outcome::OutOfMemory);
            break;
        }
    }
    return done;
}

// The verdict `outcome` naming how many other applications are recorded.
Verdict OthersRecorded(Outcome outcome, DWORD count)
{
    Text detail;
    if (!AppendDecimal(detail, count) ||
        !detail.Append(count == 1 ? " other application recorded" : " other applications recorded"))
        return VerdictOf(Outcome::OutOfMemory);
    return VerdictOf(outcome, detail);
}

// Deletes the value `name`; none there is fine.
LONG DeleteValue(HKEY key, const wchar_t* name)
{
    const LONG code = RegDeleteValueW(key, name);
    return code == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : code;
}

// Opens Quenby and its records key for the uninstall's steps; a key that is
// not there stays unopened (Get() is null). The verdict when one is there
// but cannot be opened.
StepStop OpenForRemoval(ScopedKey& quenby, ScopedKey& records)
{
    LONG code =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | kView, quenby.Receive());
    if (code == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (code != ERROR_SUCCESS)
        return NotWritable("the key could not be opened", code);
    code = RegOpenKeyExW(quenby.Get(), kRecordsKeyName, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | kView, records.Receive());
    if (code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    return NotWritable("the records key could not be opened", code);
}

}  // namespace

StepStop RecordApplication(const AppNameText& appName, const char* recorder)
{
    if (const std::optional<NameRule> rule = BrokenNameRule(appName.Wide))
        return VerdictOf(Outcome::AppNameRefused, NameRuleText(*rule));
    ScopedKey quenby;
    LONG code = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_QUERY_VALUE | KEY_CREATE_SUB_KEY | kView, nullptr, quenby.Receive(), nullptr);
    if (code != ERROR_SUCCESS)
        return NotWritable("the key could not be created", code);
    const std::optional<bool> valueBefore = HoldsValue(quenby.Get(), kValueNameWide, code);
    if (!valueBefore)
        return NotWritable("DataFolder could not be read", code);

    ScopedKey records;
    DWORD disposition = 0;
    code = RegCreateKeyExW(quenby.Get(), kRecordsKeyName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | kView,
                           nullptr, records.Receive(), &disposition);
    if (code != ERROR_SUCCESS)
        return NotWritable("the records key could not be created", code);
    if (*valueBefore && disposition == REG_CREATED_NEW_KEY) {
        static const wchar_t kText[] = L"DataFolder was there before the records";
        code = RegSetValueExW(records.Get(), kEarlierApplications, 0, REG_SZ, reinterpret_cast<const BYTE*>(kText),
                              sizeof kText);
        if (code != ERROR_SUCCESS) {
            // Without the marker the key would let an uninstall take the
            // value from an earlier application.
            records.Close();
            RegDeleteKeyW(quenby.Get(), kRecordsKeyName);
            return NotWritable("the earlier applications' marker could not be stored", code);
        }
    }
    WideText data;
    if (!Widened(recorder, data))
        return VerdictOf(Outcome::OutOfMemory);
    code = RegSetValueExW(records.Get(), appName.Wide.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (code != ERROR_SUCCESS)
        return NotWritable("the record could not be stored", code);
    return std::nullopt;
}

Verdict RegisterApplication(HWND owner, const AppNameText& appName, const char* recorder)
{
    if (const std::optional<NameRule> rule = BrokenNameRule(appName.Wide))
        return VerdictOf(Outcome::AppNameRefused, NameRuleText(*rule));
    Folder folder;
    if (const StepFailure failure = FindCommonDocuments(owner, folder))
        return VerdictOf(*failure);
    if (StepStop failure = RecordApplication(appName, recorder))
        return std::move(*failure);
    ScopedKey quenby;
    LONG code = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_SET_VALUE | kView, quenby.Receive());
    if (code != ERROR_SUCCESS)
        return NotWritable("the key could not be opened", code);
    code = RegSetValueExA(quenby.Get(), kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.Ansi->c_str()),
                          static_cast<DWORD>(folder.Ansi->size() + 1));
    if (code != ERROR_SUCCESS)
        return NotWritable("DataFolder could not be stored", code);
    return VerdictOf(Outcome::Stored, *folder.Ansi);
}

Verdict UnregisterApplication(const AppNameText& appName)
{
    if (const std::optional<NameRule> rule = BrokenNameRule(appName.Wide))
        return VerdictOf(Outcome::AppNameRefused, NameRuleText(*rule));
    {
        ScopedKey quenby;
        ScopedKey records;
        if (StepStop failure = OpenForRemoval(quenby, records))
            return std::move(*failure);
        if (!quenby.Get())
            return PruneEmptyKeys(VerdictOf(Outcome::Unregistered));
        LONG code = ERROR_SUCCESS;
        if (!records.Get()) {
            const std::optional<bool> value = HoldsValue(quenby.Get(), kValueNameWide, code);
            if (!value)
                return NotWritable("DataFolder could not be read", code);
            if (*value)
                return VerdictOf(Outcome::RegistrationKept, "DataFolder predates the application records");
            quenby.Close();
            return PruneEmptyKeys(VerdictOf(Outcome::Unregistered));
        }
        code = DeleteValue(records.Get(), appName.Wide.c_str());
        if (code != ERROR_SUCCESS)
            return NotWritable("the record could not be deleted", code);
        const std::optional<DWORD> remaining = KeyEntryCount(records.Get(), code);
        if (!remaining)
            return NotWritable("the records could not be counted", code);
        if (*remaining != 0) {
            const std::optional<bool> marker = HoldsValue(records.Get(), kEarlierApplications, code);
            if (marker && *marker)
                return VerdictOf(Outcome::RegistrationKept, "an application installed before the records may use it");
            return OthersRecorded(Outcome::RegistrationKept, *remaining);
        }
        code = DeleteValue(quenby.Get(), kValueNameWide);
        if (code != ERROR_SUCCESS)
            return NotWritable("DataFolder could not be deleted", code);
        records.Close();
        code = RegDeleteKeyW(quenby.Get(), kRecordsKeyName);
        if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND)
            return VerdictOfError(Outcome::Unregistered, "the empty records key could not be deleted", code);
    }
    return PruneEmptyKeys(VerdictOf(Outcome::Unregistered));
}

Verdict UnregisterLastApplication(const AppNameText& appName)
{
    LONG recordsKeyKept = ERROR_SUCCESS;
    {
        ScopedKey quenby;
        ScopedKey records;
        if (StepStop failure = OpenForRemoval(quenby, records))
            return std::move(*failure);
        if (!quenby.Get())
            return PruneEmptyKeys(VerdictOf(Outcome::Unregistered));
        LONG code = DeleteValue(quenby.Get(), kValueNameWide);
        if (code != ERROR_SUCCESS)
            return NotWritable("DataFolder could not be deleted", code);
        if (records.Get()) {
            // A refused name was never recorded: nothing of its own to delete.
            if (!BrokenNameRule(appName.Wide))
                code = DeleteValue(records.Get(), appName.Wide.c_str());
            if (code == ERROR_SUCCESS)
                code = DeleteValue(records.Get(), kEarlierApplications);
            if (code != ERROR_SUCCESS)
                return NotWritable("a record could not be deleted", code);
            const std::optional<DWORD> remaining = KeyEntryCount(records.Get(), code);
            if (!remaining)
                return NotWritable("the records could not be counted", code);
            if (*remaining != 0)
                return OthersRecorded(Outcome::Unregistered, *remaining);
            records.Close();
            code = RegDeleteKeyW(quenby.Get(), kRecordsKeyName);
            if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND)
                recordsKeyKept = code;
        }
    }
    if (recordsKeyKept != ERROR_SUCCESS)
        return VerdictOfError(Outcome::Unregistered, "the empty records key could not be deleted", recordsKeyKept);
    return PruneEmptyKeys(VerdictOf(Outcome::Unregistered));
}

}  // namespace AdvancedEntrySilent
