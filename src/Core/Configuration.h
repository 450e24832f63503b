// The core every adapter calls: what a command line says of the material
// path, which data folder an application name gives, and the steps on that
// folder (make it, write index.dat, remove what an install made). Adapters
// (the callback-table exports, the NSIS plug-in, the Inno Setup companion,
// the Windows Installer actions, the reader) convert their inputs to these
// types and report the verdict; they hold no rule of their own.
#pragma once

#include "DataFolder.h"
#include "Outcome.h"
#include "TwoSpellings.h"
#include "WideText.h"

#include <optional>

namespace AdvancedEntrySilent {

// The application name as an adapter took it: in UTF-16 always, and in the
// ANSI code page as well when it came that way or has an exact spelling
// there (the folder handed in ANSI is then built from exactly those bytes).
using AppNameText = TwoSpellings;

// A name that came in the ANSI code page, in `appName`; Found::No when the
// bytes are no text of it (a lone DBCS lead byte, for instance).
Found AppNameFromAnsi(TextView name, AppNameText& appName);

// A name that came in UTF-16, in `appName`, with its ANSI spelling when it
// has an exact one; false when there is no memory for it.
[[nodiscard]] bool AppNameFromWide(WideView name, AppNameText& appName);

// What a command line says of the material path.
struct PathOption {
    // NoMemory: there was no memory to read the option.
    enum class State { Absent, Cleared, Set, NotText, Refused, NoMemory };
    State Status = State::Absent;
    Text Value;                  // ANSI bytes, when Status is Set
    const char* Rule = nullptr;  // the rule an argument broke, when Status is Refused
};

// The path option of a command line in the ANSI code page (the rules of
// MaterialPathOption and RefusedPathOption), read by characters of that code
// page: in a DBCS code page (932, 936, 949, 950) a trail byte is never taken
// for a backslash, as CommandLineToArgvW reads the same line. The value is
// taken byte for byte.
PathOption PathOptionFromAnsi(TextView commandLine);

// The path option of a command line in UTF-16, cut where the ANSI rules
// would cut it; a value the ANSI code page cannot spell exactly (no best
// fit) is State::NotText, never a text with '?' in it.
PathOption PathOptionFromWide(WideView commandLine);

// The material path given as a value of its own (an installer's property,
// such as MSI's MATERIALPATH), not inside a command line: taken as it is,
// quotes and blanks included. "" is State::Absent (a property that is not
// set reads empty); a value holding a control character is Refused (the
// rule of RefusedPathValue); one the ANSI code page cannot spell exactly is
// NotText. The same path gives the same state as a command line's
// `"path=VALUE"` does.
//   L"D:\\Course Material" -> Set, "D:\\Course Material"
PathOption PathOptionFromValue(WideView value);

// The data folder, "<common documents>\<application name>", as handed: in
// UTF-16, and in the ANSI code page when the name has an ANSI spelling. The
// common documents folder is in its normalised form (FindCommonDocuments),
// whatever form it is configured in.
using HandedFolder = TwoSpellings;

// The data folder a call works on, decided once: the folder to hand, and
// the two parts it is made of, which every step checks the folder against
// (the common documents folder as a full, normalised path).
struct DataFolderPlan {
    HandedFolder Folder;
    WideText Documents;
    WideText AppName;
};

// Checks the name (BrokenNameRule; refused: Outcome::AppNameRefused with the
// rule as detail) and asks Windows for the common documents folder
// (FindCommonDocuments: NoDocumentsFolder, DocumentsNotSpelled). Returns the verdict that stops the call, with nothing
// to hand, or nullopt with `plan` filled.
StepStop PlanDataFolder(const AppNameText& appName, DataFolderPlan& plan);

// Once the folder was handed: when the path option is set, replaces
// "index.dat" in the folder whole, but only when the folder exists, is no
// link and lies under no link below the common documents folder, and the
// file path has fewer than MAX_PATH characters. Returns Written, or why
// nothing was written (NoPathOption, PathCleared, ...); the detail is the
// handed folder, or for PathOptionRefused the rule broken.
Verdict WriteConfiguration(const DataFolderPlan& plan, const PathOption& path);

// What a caller that keeps the state before a change (for a rollback) is
// told before Configure changes anything: before the first missing level is
// made (LevelMaking), and before index.dat is replaced in the held data
// folder. A failure it returns ends Configure at that step, with nothing
// more changed; the caller tells it apart from Configure's own verdict.
class ConfigureSteps : public LevelMaking {
public:
    // `folder`: the data folder's handle, held and checked (HANDLE).
    virtual StepFailure BeforeReplacing(void* /*folder*/) { return std::nullopt; }

protected:
    ~ConfigureSteps() = default;
};

// What an installer engine's adapter calls: plans the folder, makes its
// missing levels, and writes as WriteConfiguration does. `folder` receives
// the planned folder (left empty when the plan stopped the call). A path
// that would make index.dat larger than kMaxIndexFileBytes is written by no
// adapter: Outcome::PathTooLong. `steps`, when given, is told before each
// change.
Verdict Configure(const AppNameText& appName, const PathOption& path, HandedFolder& folder,
                  ConfigureSteps* steps = nullptr);

// The uninstall step: removes "index.dat" and stale temporaries of its
// replacement from the data folder, then the folder and each level of the
// name while empty. Outcome::Removed, or why nothing or not all was removed.
Verdict RemoveConfiguration(const AppNameText& appName);

}  // namespace AdvancedEntrySilent
