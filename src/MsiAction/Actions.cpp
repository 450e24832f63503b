// The custom actions. Each reads its CustomActionData, runs one step of the
// core, writes the step's outcome line into the installation log and into
// the debug output, and returns ERROR_SUCCESS whatever happened: the outcome
// is told, never turned into a failed installation. No exception leaves an
// action.
#include "ActionData.h"
#include "Configuration.h"
#include "ConfigurationBackup.h"
#include "DataFolderRegistration.h"
#include "Outcome.h"
#include "RegistrationBackup.h"
#include "Report.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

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

Verdict Say(Outcome outcome)
{
    Verdict verdict;
    verdict.Outcome = outcome;
    return verdict;
}

// Runs `step` on the action's CustomActionData and tells its outcome.
template <typename Step>
UINT RunAction(MSIHANDLE session, const char* function, Step step) noexcept
{
    Verdict verdict = Say(Outcome::OutOfMemory);
    try {
        WideText data;
        if (ReadProperty(session, L"CustomActionData", data))
            verdict = step(data);
        else
            verdict = Say(Outcome::AppNameNull);
    } catch (...) {
        verdict = Say(Outcome::OutOfMemory);
    }
    Tell(session, function, verdict);
    return ERROR_SUCCESS;
}

}  // namespace

// Deferred: "<application name><TAB><material path>". Makes the data folder
// and writes index.dat, keeping what a rollback needs.
extern "C" UINT __stdcall Configure(MSIHANDLE session)
{
    return RunAction(session, "Configure", [](const WideText& data) {
        const MsiAction::ConfigureData parts = MsiAction::SplitConfigureData(data);
        HandedFolder folder;
        return ConfigureWithBackup(AppNameFromWide(parts.AppName), PathOptionFromValue(parts.MaterialPath),
                                   folder);
    });
}

// Rollback, scheduled before Configure: "<application name>".
extern "C" UINT __stdcall ConfigureRollback(MSIHANDLE session)
{
    return RunAction(session, "ConfigureRollback",
                     [](const WideText& data) { return RestoreConfiguration(AppNameFromWide(data)); });
}

// Commit: "<application name>".
extern "C" UINT __stdcall ConfigureCommit(MSIHANDLE session)
{
    return RunAction(session, "ConfigureCommit",
                     [](const WideText& data) { return DiscardConfigurationBackup(AppNameFromWide(data)); });
}

// Deferred: EntryPoint0's job, keeping what a rollback needs.
extern "C" UINT __stdcall Register(MSIHANDLE session)
{
    return RunAction(session, "Register", [](const WideText&) { return RegisterWithBackup(nullptr); });
}

extern "C" UINT __stdcall RegisterRollback(MSIHANDLE session)
{
    return RunAction(session, "RegisterRollback", [](const WideText&) { return RestoreRegistration(); });
}

extern "C" UINT __stdcall RegisterCommit(MSIHANDLE session)
{
    return RunAction(session, "RegisterCommit", [](const WideText&) { return DiscardRegistrationBackup(); });
}

// Deferred, on uninstall: "<application name>".
extern "C" UINT __stdcall RemoveConfiguration(MSIHANDLE session)
{
    return RunAction(session, "RemoveConfiguration", [](const WideText& data) {
        return AdvancedEntrySilent::RemoveConfiguration(AppNameFromWide(data));
    });
}

// Deferred, on uninstall: removes DataFolder.
extern "C" UINT __stdcall RemoveRegistration(MSIHANDLE session)
{
    return RunAction(session, "RemoveRegistration", [](const WideText&) { return UnregisterDataFolder(); });
}
