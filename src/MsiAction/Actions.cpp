// The custom actions. Prepare, immediate, fills the deferred actions'
// CustomActionData; each of those reads its own, runs one step of the
// core, writes the step's outcome line into the installation log and into
// the debug output, and returns ERROR_SUCCESS whatever happened: the outcome
// is told, never turned into a failed installation. No exception leaves an
// action.
#include "ActionData.h"
#include "ApplicationRecords.h"
#include "Configuration.h"
#include "ConfigurationBackup.h"
#include "DataFolderRegistration.h"
#include "Outcome.h"
#include "RegistrationBackup.h"
#include "Report.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <ntsecapi.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace AdvancedEntrySilent;

constexpr const char* kProduct = "AdvancedEntrySilentMsi";

// The property `name` of the session, or false when it cannot be read (an
// invalid handle).
bool ReadProperty(MSIHANDLE session, const wchar_t* name, WideText& value)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        const UINT status = MsiGetPropertyW(session, name, buffer.data(), &size);
        if (status == ERROR_SUCCESS) {
            value.assign(buffer.data(), size);
            return true;
        }
        if (status != ERROR_MORE_DATA)
            return false;
        buffer.resize(size + 1);
    }
}

// The outcome line into the installation log (an informational message:
// "/l*v" and "/li" logs show it) and, through Report, the debug output.
void Tell(MSIHANDLE session, const char* function, const Verdict& verdict) noexcept
{
    try {
        const std::string line = MsiAction::EscapedForFormatting(
            OutcomeLine(kProduct, ProductVersion(), function, verdict));
        const MSIHANDLE record = MsiCreateRecord(0);
        if (record != 0) {
            MsiRecordSetStringA(record, 0, line.c_str());
            MsiProcessMessage(session, INSTALLMESSAGE_INFO, record);
            MsiCloseHandle(record);
        }
    } catch (...) {
    }
    Report(kProduct, function, verdict);
}

// The fields of the deferred actions' CustomActionData (JoinFields): the
// application name first; the install's identity after it.
constexpr std::size_t kNameFields = 1;
constexpr std::size_t kRemovalFields = 2;        // name, AdvancedEntrySilentLastApplication
constexpr std::size_t kIdentityFields = 3;       // name, product code, nonce
constexpr std::size_t kConfigureFields = 4;      // name, material path, product code, nonce
using Fields = std::vector<WideText>;

InstallIdentity IdentityOf(const Fields& fields)
{
    InstallIdentity identity;
    identity.Product = fields[fields.size() - 2];
    identity.Nonce = fields.back();
    return identity;
}

// 128 bits from the system's generator as 32 hex digits; "-", which names
// no state, when it gives none (the steps then change nothing).
WideText DrawNonce()
{
    unsigned char bits[16];
    if (!RtlGenRandom(bits, sizeof bits))
        return WideText(L"-");
    WideText nonce;
    for (const unsigned char byte : bits) {
        nonce += L"0123456789ABCDEF"[byte >> 4];
        nonce += L"0123456789ABCDEF"[byte & 0xF];
    }
    return nonce;
}

// Runs `step` on the `count` fields of the action's CustomActionData and
// tells its outcome. Data that is not those fields (the property unreadable,
// or not set by Prepare) names no application: Outcome::AppNameNull.
template <typename Step>
UINT RunAction(MSIHANDLE session, const char* function, std::size_t count, Step step) noexcept
{
    Verdict verdict = VerdictOf(Outcome::OutOfMemory);
    try {
        WideText data;
        std::optional<Fields> fields;
        if (ReadProperty(session, L"CustomActionData", data))
            fields = MsiAction::SplitFields(data, count);
        if (fields)
            verdict = step(*fields);
        else
            verdict = VerdictOf(Outcome::AppNameNull);
    } catch (...) {
        verdict = VerdictOf(Outcome::OutOfMemory);
    }
    Tell(session, function, verdict);
    return ERROR_SUCCESS;
}

}  // namespace

// Immediate: fills each deferred action's CustomActionData (JoinFields)
// from the session's AdvancedEntrySilentAppName, MATERIALPATH and
// ProductCode and a nonce drawn for this install (none when rollback is
// switched off), so that the steps, their rollbacks and their commits name
// one kept state, and any name or path arrives whole. Sets nothing it cannot read; the steps then say
// app-name-null.
extern "C" UINT __stdcall Prepare(MSIHANDLE session)
{
    try {
        WideText appName;
        WideText path;
        WideText product;
        if (!ReadProperty(session, L"AdvancedEntrySilentAppName", appName) ||
            !ReadProperty(session, L"MATERIALPATH", path) || !ReadProperty(session, L"ProductCode", product))
            return ERROR_SUCCESS;
        // With rollback switched off (DISABLEROLLBACK, or the machine's
        // policy) neither a rollback nor a commit runs: no nonce, and the
        // steps keep nothing that would stay behind.
        WideText rollbackDisabled;
        ReadProperty(session, L"RollbackDisabled", rollbackDisabled);
        const WideText nonce = rollbackDisabled.empty() ? DrawNonce() : WideText();
        const WideText configure = MsiAction::JoinFields({appName, path, product, nonce});
        const WideText identity = MsiAction::JoinFields({appName, product, nonce});
        // The uninstall of the vendor's last application removes DataFolder
        // whatever else is recorded; an empty property is an ordinary one.
        WideText lastApplication;
        ReadProperty(session, L"AdvancedEntrySilentLastApplication", lastApplication);
        const WideText name = MsiAction::JoinFields({appName});
        const WideText removal = MsiAction::JoinFields({appName, lastApplication});
        const struct {
            const wchar_t* action;
            const WideText* data;
        } targets[] = {
            {L"AdvancedEntrySilentConfigure", &configure},
            {L"AdvancedEntrySilentConfigureRollback", &identity},
            {L"AdvancedEntrySilentConfigureCommit", &identity},
            {L"AdvancedEntrySilentRegister", &identity},
            {L"AdvancedEntrySilentRegisterRollback", &identity},
            {L"AdvancedEntrySilentRegisterCommit", &identity},
            {L"AdvancedEntrySilentRemoveConfiguration", &name},
            {L"AdvancedEntrySilentRemoveRegistration", &removal},
        };
        for (const auto& target : targets)
            MsiSetPropertyW(session, target.action, target.data->c_str());
    } catch (...) {
    }
    return ERROR_SUCCESS;
}

// Deferred: makes the data folder and writes index.dat, keeping what a
// rollback needs for this install.
extern "C" UINT __stdcall Configure(MSIHANDLE session)
{
    return RunAction(session, "Configure", kConfigureFields, [](const Fields& fields) {
        HandedFolder folder;
        return ConfigureWithBackup(AppNameFromWide(fields[0]), PathOptionFromValue(fields[1]), IdentityOf(fields),
                                   folder);
    });
}

// Rollback, scheduled before Configure.
extern "C" UINT __stdcall ConfigureRollback(MSIHANDLE session)
{
    return RunAction(session, "ConfigureRollback", kIdentityFields, [](const Fields& fields) {
        return RestoreConfiguration(AppNameFromWide(fields[0]), IdentityOf(fields));
    });
}

extern "C" UINT __stdcall ConfigureCommit(MSIHANDLE session)
{
    return RunAction(session, "ConfigureCommit", kIdentityFields, [](const Fields& fields) {
        return DiscardConfigurationBackup(AppNameFromWide(fields[0]), IdentityOf(fields));
    });
}

// Deferred: records the application and stores DataFolder, keeping what a
// rollback needs.
extern "C" UINT __stdcall Register(MSIHANDLE session)
{
    return RunAction(session, "Register", kIdentityFields, [](const Fields& fields) {
        return RegisterWithBackup(nullptr, AppNameFromWide(fields[0]), IdentityOf(fields));
    });
}

extern "C" UINT __stdcall RegisterRollback(MSIHANDLE session)
{
    return RunAction(session, "RegisterRollback", kIdentityFields,
                     [](const Fields& fields) { return RestoreRegistration(IdentityOf(fields)); });
}

extern "C" UINT __stdcall RegisterCommit(MSIHANDLE session)
{
    return RunAction(session, "RegisterCommit", kIdentityFields,
                     [](const Fields& fields) { return DiscardRegistrationBackup(IdentityOf(fields)); });
}

// Deferred, on uninstall.
extern "C" UINT __stdcall RemoveConfiguration(MSIHANDLE session)
{
    return RunAction(session, "RemoveConfiguration", kNameFields, [](const Fields& fields) {
        return AdvancedEntrySilent::RemoveConfiguration(AppNameFromWide(fields[0]));
    });
}

// Deferred, on uninstall: removes the application's record, and DataFolder
// when no application of the vendor remains (or, for the vendor's last
// application, whatever else is recorded).
extern "C" UINT __stdcall RemoveRegistration(MSIHANDLE session)
{
    return RunAction(session, "RemoveRegistration", kRemovalFields, [](const Fields& fields) {
        const AppNameText appName = AppNameFromWide(fields[0]);
        return fields[1].empty() ? UnregisterApplication(appName) : UnregisterLastApplication(appName);
    });
}
