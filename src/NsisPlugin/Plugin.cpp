// The NSIS plug-in's functions. Each takes its arguments off NSIS's stack,
// runs the same core as the callback-table exports and pushes its results;
// a shortage of memory is the verdict out-of-memory, as every other failure
// is a verdict. The entries it pushes and the call's memory are taken
// before anything is done (PushRoom, CallMemory): without them, nothing is
// done (and without the entries, nothing can be pushed). Each says how it ended in one line of debug output, as the
// exports do.
#include "ApplicationRecords.h"
#include "CallMemory.h"
#include "DataFolderRegistration.h"
#include "NsisInput.h"
#include "NsisStack.h"
#include "Report.h"

#include <windows.h>

#include <utility>

namespace {

using AdvancedEntrySilent::Found;
using AdvancedEntrySilent::Outcome;
using AdvancedEntrySilent::Verdict;
using NsisPlugin::ExtraParameters;
using NsisPlugin::NsisChar;
using NsisPlugin::NsisText;
using NsisPlugin::PoppedEntry;
using NsisPlugin::PushRoom;
using NsisPlugin::StackEntry;

#ifdef ADVANCEDENTRYSILENT_NSIS_UNICODE
constexpr const char* kProduct = "AdvancedEntrySilentNsis (x86-unicode)";
#else
constexpr const char* kProduct = "AdvancedEntrySilentNsis (x86-ansi)";
#endif

// The application name on the stack, in `appName`: nullopt, or why there is
// none (app-name-null, app-name-not-text, out-of-memory).
AdvancedEntrySilent::StepFailure TakeAppName(const PoppedEntry& appNameEntry, int stringSize,
                                   AdvancedEntrySilent::AppNameText& appName)
{
    if (!appNameEntry.Taken())
        return Outcome::AppNameNull;
    switch (NsisPlugin::AppNameFromNsis(appNameEntry.Text(stringSize), appName)) {
    case Found::Yes: return std::nullopt;
    case Found::No: return Outcome::AppNameNotText;
    case Found::NoMemory: return Outcome::OutOfMemory;
    }
    return Outcome::OutOfMemory;
}

// What AdvancedEntry does, with the installer's part (making the folder it
// is handed) done by the core. `folder` is the data folder once it is known
// (moved out of the core's answer: nothing is copied after the change).
Verdict RunConfigure(const PoppedEntry& appNameEntry, const PoppedEntry& commandLineEntry, int stringSize,
                     NsisText& folder)
{
    if (!commandLineEntry.Taken())
        return Verdict{Outcome::CommandLineNull, {}};
    AdvancedEntrySilent::AppNameText appName;
    if (const AdvancedEntrySilent::StepFailure stop = TakeAppName(appNameEntry, stringSize, appName))
        return Verdict{*stop, {}};
    const AdvancedEntrySilent::PathOption path = NsisPlugin::PathFromNsis(commandLineEntry.Text(stringSize));
    if (path.Status == AdvancedEntrySilent::PathOption::State::NoMemory)
        return Verdict{Outcome::OutOfMemory, {}};
    AdvancedEntrySilent::HandedFolder handed;
    Verdict verdict = AdvancedEntrySilent::Configure(appName, path, handed);
#ifdef ADVANCEDENTRYSILENT_NSIS_UNICODE
    folder = std::move(handed.Wide);
#else
    // The name came in ANSI, so the folder has its ANSI spelling.
    if (handed.Ansi)
        folder = std::move(*handed.Ansi);
#endif
    return verdict;
}

// `step(name)` for the application name on the stack; app-name-null or
// app-name-not-text when there is none or it is no text, out-of-memory
// when there is no memory for it.
template <class Step>
Verdict WithAppName(const PoppedEntry& appNameEntry, int stringSize, Step step)
{
    AdvancedEntrySilent::AppNameText appName;
    if (const AdvancedEntrySilent::StepFailure stop = TakeAppName(appNameEntry, stringSize, appName))
        return Verdict{*stop, {}};
    return step(appName);
}

// Pushes the verdict's outcome word and tells the outcome line.
void Finish(const char* function, PushRoom& room, StackEntry** stackTop, const Verdict& verdict) noexcept
{
    room.PushAscii(stackTop, AdvancedEntrySilent::OutcomeWord(verdict.Outcome));
    AdvancedEntrySilent::Report(kProduct, function, verdict);
}

// `work()`'s verdict pushed as its word, with the entry and the call's
// memory taken first; out-of-memory, with nothing done, without them.
template <class Work>
void Run(const char* function, int stringSize, StackEntry** stackTop, Work work) noexcept
{
    PushRoom room(stringSize, 1);
    const AdvancedEntrySilent::CallMemory memory;
    Finish(function, room, stackTop,
           room.Taken() && memory.Reserved() ? work() : AdvancedEntrySilent::VerdictOf(Outcome::OutOfMemory));
}

}  // namespace

// Configure APPNAME COMMANDLINE: pushes the data folder ("" when none was
// planned, or when it is longer than an NSIS variable holds), then the
// outcome word, which is on top.
extern "C" void __cdecl Configure(HWND, int stringSize, NsisChar*, StackEntry** stackTop, ExtraParameters*)
{
    PoppedEntry appName;
    PoppedEntry commandLine;
    appName.Take(stackTop);
    commandLine.Take(stackTop);

    PushRoom room(stringSize, 2);
    const AdvancedEntrySilent::CallMemory memory;
    NsisText folder;
    const Verdict verdict = room.Taken() && memory.Reserved()
                                ? RunConfigure(appName, commandLine, stringSize, folder)
                                : AdvancedEntrySilent::VerdictOf(Outcome::OutOfMemory);
    if (verdict.Outcome == Outcome::OutOfMemory)
        folder.clear();
    room.Push(stackTop, folder.data(), folder.size());
    Finish("Configure", room, stackTop, verdict);
}

// RegisterDataFolder: pushes the outcome word.
extern "C" void __cdecl RegisterDataFolder(HWND parent, int stringSize, NsisChar*, StackEntry** stackTop,
                                           ExtraParameters*)
{
    Run("RegisterDataFolder", stringSize, stackTop, [&] { return AdvancedEntrySilent::RegisterDataFolder(parent); });
}

// RemoveConfiguration APPNAME: what an uninstaller calls. Removes index.dat,
// stale index.dat.*.tmp and then the data folder while empty, for a name
// Configure would accept and a plain folder only. Pushes the outcome word.
// The DataFolder value stays: the vendor's other applications share it.
extern "C" void __cdecl RemoveConfiguration(HWND, int stringSize, NsisChar*, StackEntry** stackTop,
                                            ExtraParameters*)
{
    PoppedEntry appName;
    appName.Take(stackTop);
    Run("RemoveConfiguration", stringSize, stackTop, [&] {
        return WithAppName(appName, stringSize, [](const AdvancedEntrySilent::AppNameText& name) { return AdvancedEntrySilent::RemoveConfiguration(name); });
    });
}

// UnregisterDataFolder: what the uninstaller of the vendor's last
// application calls. Deletes the DataFolder value in the 32-bit registry
// view, whatever SetRegView the script chose; pushes the outcome word.
extern "C" void __cdecl UnregisterDataFolder(HWND, int stringSize, NsisChar*, StackEntry** stackTop,
                                             ExtraParameters*)
{
    Run("UnregisterDataFolder", stringSize, stackTop, [] { return AdvancedEntrySilent::UnregisterDataFolder(); });
}

// RegisterApplication APPNAME: the install's registration. Records APPNAME
// among the vendor's applications and stores DataFolder, as
// RegisterDataFolder does; pushes the outcome word.
extern "C" void __cdecl RegisterApplication(HWND parent, int stringSize, NsisChar*, StackEntry** stackTop,
                                            ExtraParameters*)
{
    PoppedEntry appName;
    appName.Take(stackTop);
    Run("RegisterApplication", stringSize, stackTop, [&] {
        return WithAppName(appName, stringSize, [&](const AdvancedEntrySilent::AppNameText& name) { return AdvancedEntrySilent::RegisterApplication(parent, name, kProduct); });
    });
}

// UnregisterApplication APPNAME: the ordinary uninstall's registry step.
// Removes APPNAME's record, then DataFolder only when no application of the
// vendor remains ("unregistered"; "registration-kept" when one does).
extern "C" void __cdecl UnregisterApplication(HWND, int stringSize, NsisChar*, StackEntry** stackTop,
                                              ExtraParameters*)
{
    PoppedEntry appName;
    appName.Take(stackTop);
    Run("UnregisterApplication", stringSize, stackTop, [&] {
        return WithAppName(appName, stringSize, [](const AdvancedEntrySilent::AppNameText& name) { return AdvancedEntrySilent::UnregisterApplication(name); });
    });
}

// UnregisterLastApplication APPNAME: the registry step of the vendor's last
// application. Removes APPNAME's record, the earlier applications' marker
// and DataFolder, whatever else is recorded; pushes the outcome word.
extern "C" void __cdecl UnregisterLastApplication(HWND, int stringSize, NsisChar*, StackEntry** stackTop,
                                                  ExtraParameters*)
{
    PoppedEntry appName;
    appName.Take(stackTop);
    Run("UnregisterLastApplication", stringSize, stackTop, [&] {
        return WithAppName(appName, stringSize, [](const AdvancedEntrySilent::AppNameText& name) { return AdvancedEntrySilent::UnregisterLastApplication(name); });
    });
}
