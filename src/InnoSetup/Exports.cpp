// The Inno Setup companion's exports, for Pascal Script's
// `external 'Name@files:AdvancedEntrySilentInno.dll stdcall'`. Each takes
// UTF-16 strings (Inno Setup 6 is Unicode only), runs the core, copies the
// outcome word (and the data folder) into buffers the script owns, tells
// the outcome in one line of debug output; a shortage of memory is the
// outcome out-of-memory, as every other failure is an outcome. The call's
// memory is taken first (CallMemory): without it, nothing is done. Each returns the length of the outcome word it copied, or 0 when
// the outcome buffer is too small for the word.
#include "ApplicationRecords.h"
#include "CallMemory.h"
#include "CallerBuffer.h"
#include "Configuration.h"
#include "DataFolderRegistration.h"
#include "Outcome.h"
#include "Report.h"
#include "WideText.h"

#include <windows.h>

namespace {

using AdvancedEntrySilent::Outcome;
using AdvancedEntrySilent::Verdict;
using AdvancedEntrySilent::WideView;

constexpr const char* kProduct = "AdvancedEntrySilentInno";

// `step(name)` for a name the script passed; app-name-null for nil,
// out-of-memory when there is no memory for the name.
template <class Step>
Verdict WithAppName(const wchar_t* appName, Step step)
{
    if (!appName)
        return VerdictOf(Outcome::AppNameNull);
    AdvancedEntrySilent::AppNameText name;
    if (!AdvancedEntrySilent::AppNameFromWide(WideView(appName), name))
        return VerdictOf(Outcome::OutOfMemory);
    return step(name);
}

Verdict RunConfigure(const wchar_t* appName, const wchar_t* commandLine, AdvancedEntrySilent::HandedFolder& folder)
{
    if (!commandLine)
        return VerdictOf(Outcome::CommandLineNull);
    return WithAppName(appName, [&](const AdvancedEntrySilent::AppNameText& name) {
        const AdvancedEntrySilent::PathOption path = AdvancedEntrySilent::PathOptionFromWide(WideView(commandLine));
        if (path.Status == AdvancedEntrySilent::PathOption::State::NoMemory)
            return VerdictOf(Outcome::OutOfMemory);
        return AdvancedEntrySilent::Configure(name, path, folder);
    });
}

// The word into the caller's buffer, then the one line of debug output.
int Finish(const char* function, const Verdict& verdict, wchar_t* outcome, int outcomeCapacity) noexcept
{
    const int copied =
        InnoSetup::CopyAsciiToCaller(AdvancedEntrySilent::OutcomeWord(verdict.Outcome), outcome, outcomeCapacity);
    AdvancedEntrySilent::Report(kProduct, function, verdict);
    return copied;
}

// `work()`'s verdict, finished as Finish does, in the call's own memory;
// out-of-memory, with nothing done, when there is none.
template <class Work>
int Run(const char* function, wchar_t* outcome, int outcomeCapacity, Work work) noexcept
{
    const AdvancedEntrySilent::CallMemory memory;
    return Finish(function, memory.Reserved() ? work() : VerdictOf(Outcome::OutOfMemory), outcome, outcomeCapacity);
}

}  // namespace

// Configure(AppName, CommandLine, Outcome, OutcomeCapacity, Folder,
// FolderCapacity): makes the data folder "<common documents>\AppName" and,
// when CommandLine has a path= option, writes index.dat there. Folder gets
// the data folder, or "" when none was decided or it does not fit.
extern "C" int __stdcall Configure(const wchar_t* appName, const wchar_t* commandLine, wchar_t* outcome,
                                   int outcomeCapacity, wchar_t* folder, int folderCapacity)
{
    const AdvancedEntrySilent::CallMemory memory;
    AdvancedEntrySilent::HandedFolder handed;
    const Verdict verdict =
        memory.Reserved() ? RunConfigure(appName, commandLine, handed) : VerdictOf(Outcome::OutOfMemory);
    if (verdict.Outcome == Outcome::OutOfMemory)
        handed.Wide.clear();
    InnoSetup::CopyToCaller(handed.Wide.data(), handed.Wide.size(), folder, folderCapacity);
    return Finish("Configure", verdict, outcome, outcomeCapacity);
}

// RegisterDataFolder(Owner, Outcome, OutcomeCapacity): stores the common
// documents folder as DataFolder under HKLM\SOFTWARE\Varnholt\Quenby.
extern "C" int __stdcall RegisterDataFolder(HWND owner, wchar_t* outcome, int outcomeCapacity)
{
    return Run("RegisterDataFolder", outcome, outcomeCapacity, [&] { return AdvancedEntrySilent::RegisterDataFolder(owner); });
}

// UnregisterDataFolder(Outcome, OutcomeCapacity): deletes DataFolder (the
// 32-bit view), for the uninstaller of the vendor's last application.
extern "C" int __stdcall UnregisterDataFolder(wchar_t* outcome, int outcomeCapacity)
{
    return Run("UnregisterDataFolder", outcome, outcomeCapacity, [] { return AdvancedEntrySilent::UnregisterDataFolder(); });
}

// RemoveConfiguration(AppName, Outcome, OutcomeCapacity): the uninstall
// step; removes what Configure made for AppName.
extern "C" int __stdcall RemoveConfiguration(const wchar_t* appName, wchar_t* outcome, int outcomeCapacity)
{
    return Run("RemoveConfiguration", outcome, outcomeCapacity, [&] {
        return WithAppName(appName, [](const AdvancedEntrySilent::AppNameText& name) { return AdvancedEntrySilent::RemoveConfiguration(name); });
    });
}

// RegisterApplication(Owner, AppName, Outcome, OutcomeCapacity): the
// install's registration: records AppName among the vendor's applications
// and stores DataFolder.
extern "C" int __stdcall RegisterApplication(HWND owner, const wchar_t* appName, wchar_t* outcome,
                                             int outcomeCapacity)
{
    return Run("RegisterApplication", outcome, outcomeCapacity, [&] {
        return WithAppName(appName, [&](const AdvancedEntrySilent::AppNameText& name) { return AdvancedEntrySilent::RegisterApplication(owner, name, kProduct); });
    });
}

// UnregisterApplication(AppName, Outcome, OutcomeCapacity): the ordinary
// uninstall's registry step: removes AppName's record, then DataFolder only
// when no application of the vendor remains.
extern "C" int __stdcall UnregisterApplication(const wchar_t* appName, wchar_t* outcome, int outcomeCapacity)
{
    return Run("UnregisterApplication", outcome, outcomeCapacity, [&] {
        return WithAppName(appName, [](const AdvancedEntrySilent::AppNameText& name) { return AdvancedEntrySilent::UnregisterApplication(name); });
    });
}

// UnregisterLastApplication(AppName, Outcome, OutcomeCapacity): the
// registry step of the vendor's last application: AppName's record, the
// earlier applications' marker and DataFolder go, whatever else is recorded.
extern "C" int __stdcall UnregisterLastApplication(const wchar_t* appName, wchar_t* outcome, int outcomeCapacity)
{
    return Run("UnregisterLastApplication", outcome, outcomeCapacity, [&] {
        return WithAppName(appName, [](const AdvancedEntrySilent::AppNameText& name) { return AdvancedEntrySilent::UnregisterLastApplication(name); });
    });
}
