// The custom actions. Prepare, immediate, fills the deferred actions'
// CustomActionData; each of those reads its own, runs one step of the
// core, writes the step's outcome line into the installation log and into
// the debug output, and returns ERROR_SUCCESS whatever happened: the outcome
// is told, never turned into a failed installation. A shortage of memory is
// the outcome out-of-memory; what an action needs is taken before its step
// runs.
#include "ActionData.h"
#include "ApplicationRecords.h"
#include "CallMemory.h"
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
#include <utility>

namespace {

using namespace AdvancedEntrySilent;

constexpr const char* kProduct = "AdvancedEntrySilentMsi";

// The property `name` of the session in `value` (Found::Yes); Found::No when
// it cannot be read (an invalid handle), Found::NoMemory when there is no
// memory for it. `value` changes only with Found::Yes.
Found ReadProperty(MSIHANDLE session, const wchar_t* name, WideText& value)
{
    WideText read;
    std::size_t room = 255;
    for (;;) {
        if (!read.Reserve(room))
            return Found::NoMemory;
        DWORD size = static_cast<DWORD>(room + 1);
        const UINT status = MsiGetPropertyW(session, name, read.data(), &size);
        if (status == ERROR_SUCCESS && size <= room) {
            read.SetSize(size);
            value = std::move(read);
            return Found::Yes;
        }
        if (status != ERROR_MORE_DATA && status != ERROR_SUCCESS)
            return Found::No;
        room = size;
    }
}

// The outcome line into the installation log (an informational message:
// "/l*v" and "/li" logs show it) and, through Report, the debug output.
// Without memory for the line, the log gets its head (OutcomeLineHead: no
// character there needs escaping).
void Tell(MSIHANDLE session, const char* function, const Verdict& verdict) noexcept
{
    Text line;
    Text escaped;
    char head[256];
    const char* told = head;
    if (OutcomeLine(kProduct, ProductVersion(), function, verdict, line) &&
        MsiAction::EscapedForFormatting(line, escaped))
        told = escaped.c_str();
    else
        OutcomeLineHead(kProduct, ProductVersion(), function, verdict.Outcome, head, sizeof head);
    const MSIHANDLE record = MsiCreateRecord(0);
    if (record != 0) {
        MsiRecordSetStringA(record, 0, told);
        MsiProcessMessage(session, INSTALLMESSAGE_INFO, record);
        MsiCloseHandle(record);
    }
    Report(kProduct, function, verdict);
}

// The fields of the deferred actions' CustomActionData (JoinFields): the
// application name first; the install's identity after it.
constexpr std::size_t kNameFields = 1;
constexpr std::size_t kRemovalFields = 2;        // name, AdvancedEntrySilentLastApplication
constexpr std::size_t kIdentityFields = 3;       // name, product code, nonce
constexpr std::size_t kConfigureFields = 4;      // name, material path, product code, nonce
constexpr std::size_t kMostFields = 4;

// What an action's step is handed: its fields (parts of its
// CustomActionData), and what RunAction made of them before the step.
struct ActionInput {
    WideView Fields[kMostFields];
    AppNameText Name;           // of Fields[0], when asked for
    InstallIdentity Identity;   // of the last two fields, when asked for
};

// What RunAction makes of the fields before it runs the step.
enum class Needs { Name, Identity, NameAndIdentity };

// 128 bits from the system's generator as 32 hex digits; "-", which names
// no state, when it gives none (the steps then change nothing). False, with
// `nonce` as it was, when there is no memory for it.
bool DrawNonce(WideText& nonce)
{
    unsigned char bits[16];
    WideText drawn;
    if (!drawn.Reserve(2 * sizeof bits))
        return false;
    // The room is there: none of these allocates.
    if (!RtlGenRandom(bits, sizeof bits)) {
        if (!drawn.Assign(L"-"))
            return false;
    } else {
        for (const unsigned char byte : bits)
            if (!drawn.Append(L"0123456789ABCDEF"[byte >> 4]) || !drawn.Append(L"0123456789ABCDEF"[byte & 0xF]))
                return false;
    }
    nonce = std::move(drawn);
    return true;
}

// Runs `step` on the `count` fields of the action's CustomActionData and
// tells its outcome. Data that is not those fields (the property unreadable,
// or not set by Prepare) names no application: Outcome::AppNameNull. The
// name and the identity `needs` asks for are made before the step runs; no
// memory for them, or for the data, is Outcome::OutOfMemory.
template <typename Step>
UINT RunAction(MSIHANDLE session, const char* function, std::size_t count, Needs needs, Step step) noexcept
{
    static_assert(kConfigureFields <= kMostFields, "ActionInput holds every action's fields");
    const AdvancedEntrySilent::CallMemory memory;
    Verdict verdict = VerdictOf(Outcome::AppNameNull);
    WideText data;
    ActionInput input;
    switch (memory.Reserved() ? ReadProperty(session, L"CustomActionData", data) : Found::NoMemory) {
    case Found::NoMemory: verdict = VerdictOf(Outcome::OutOfMemory); break;
    case Found::No: break;
    case Found::Yes:
        if (!MsiAction::SplitFields(data, input.Fields, count))
            break;
        if ((needs != Needs::Identity && !AppNameFromWide(input.Fields[0], input.Name)) ||
            (needs != Needs::Name && (!input.Identity.Product.Assign(input.Fields[count - 2]) ||
                                      !input.Identity.Nonce.Assign(input.Fields[count - 1])))) {
            verdict = VerdictOf(Outcome::OutOfMemory);
            break;
        }
        verdict = step(input);
        break;
    }
    Tell(session, function, verdict);
    return ERROR_SUCCESS;
}

}  // namespace

// Immediate: fills each deferred action's CustomActionData (JoinFields)
// from the session's AdvancedEntrySilentAppName, MATERIALPATH and
// ProductCode and a nonce drawn for this install (none when rollback is
// switched off), so that the steps, their rollbacks and their commits name
// one kept state, and any name or path arrives whole. Sets nothing when it
// cannot read a property or has no memory for the data; the steps then say
// app-name-null.
extern "C" UINT __stdcall Prepare(MSIHANDLE session)
{
    const AdvancedEntrySilent::CallMemory memory;
    if (!memory.Reserved())
        return ERROR_SUCCESS;
    WideText appName;
    WideText path;
    WideText product;
    if (ReadProperty(session, L"AdvancedEntrySilentAppName", appName) != Found::Yes ||
        ReadProperty(session, L"MATERIALPATH", path) != Found::Yes ||
        ReadProperty(session, L"ProductCode", product) != Found::Yes)
        return ERROR_SUCCESS;
    // With rollback switched off (DISABLEROLLBACK, or the machine's
    // policy) neither a rollback nor a commit runs: no nonce, and the
    // steps keep nothing that would stay behind. An unreadable property
    // reads empty.
    WideText rollbackDisabled;
    if (ReadProperty(session, L"RollbackDisabled", rollbackDisabled) == Found::NoMemory)
        return ERROR_SUCCESS;
    WideText nonce;
    if (rollbackDisabled.empty() && !DrawNonce(nonce))
        return ERROR_SUCCESS;
    // The uninstall of the vendor's last application removes DataFolder
    // whatever else is recorded; an empty property is an ordinary one.
    WideText lastApplication;
    if (ReadProperty(session, L"AdvancedEntrySilentLastApplication", lastApplication) == Found::NoMemory)
        return ERROR_SUCCESS;
    // Every field is joined before the first property is set: without
    // memory for one, none is set.
    WideText configure;
    WideText identity;
    WideText name;
    WideText removal;
    if (!MsiAction::JoinFields({appName, path, product, nonce}, configure) ||
        !MsiAction::JoinFields({appName, product, nonce}, identity) || !MsiAction::JoinFields({appName}, name) ||
        !MsiAction::JoinFields({appName, lastApplication}, removal))
        return ERROR_SUCCESS;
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
    return ERROR_SUCCESS;
}

// Deferred: makes the data folder and writes index.dat, keeping what a
// rollback needs for this install.
extern "C" UINT __stdcall Configure(MSIHANDLE session)
{
    return RunAction(session, "Configure", kConfigureFields, Needs::NameAndIdentity, [](const ActionInput& input) {
        const PathOption path = PathOptionFromValue(input.Fields[1]);
        if (path.Status == PathOption::State::NoMemory)
            return VerdictOf(Outcome::OutOfMemory);
        HandedFolder folder;
        return ConfigureWithBackup(input.Name, path, input.Identity, folder);
    });
}

// Rollback, scheduled before Configure.
extern "C" UINT __stdcall ConfigureRollback(MSIHANDLE session)
{
    return RunAction(session, "ConfigureRollback", kIdentityFields, Needs::NameAndIdentity,
                     [](const ActionInput& input) { return RestoreConfiguration(input.Name, input.Identity); });
}

extern "C" UINT __stdcall ConfigureCommit(MSIHANDLE session)
{
    return RunAction(session, "ConfigureCommit", kIdentityFields, Needs::NameAndIdentity,
                     [](const ActionInput& input) { return DiscardConfigurationBackup(input.Name, input.Identity); });
}

// Deferred: records the application and stores DataFolder, keeping what a
// rollback needs.
extern "C" UINT __stdcall Register(MSIHANDLE session)
{
    return RunAction(session, "Register", kIdentityFields, Needs::NameAndIdentity,
                     [](const ActionInput& input) { return RegisterWithBackup(nullptr, input.Name, input.Identity); });
}

extern "C" UINT __stdcall RegisterRollback(MSIHANDLE session)
{
    return RunAction(session, "RegisterRollback", kIdentityFields, Needs::Identity,
                     [](const ActionInput& input) { return RestoreRegistration(input.Identity); });
}

extern "C" UINT __stdcall RegisterCommit(MSIHANDLE session)
{
    return RunAction(session, "RegisterCommit", kIdentityFields, Needs::Identity,
                     [](const ActionInput& input) { return DiscardRegistrationBackup(input.Identity); });
}

// Deferred, on uninstall.
extern "C" UINT __stdcall RemoveConfiguration(MSIHANDLE session)
{
    return RunAction(session, "RemoveConfiguration", kNameFields, Needs::Name, [](const ActionInput& input) {
        return AdvancedEntrySilent::RemoveConfiguration(input.Name);
    });
}

// Deferred, on uninstall: removes the application's record, and DataFolder
// when no application of the vendor remains (or, for the vendor's last
// application, whatever else is recorded).
extern "C" UINT __stdcall RemoveRegistration(MSIHANDLE session)
{
    return RunAction(session, "RemoveRegistration", kRemovalFields, Needs::Name, [](const ActionInput& input) {
        return input.Fields[1].empty() ? UnregisterApplication(input.Name) : UnregisterLastApplication(input.Name);
    });
}
