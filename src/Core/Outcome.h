// How a call of the plug-in ended: one closed list for both exports and for
// every adapter that runs the same work (the callback-table exports, the NSIS
// plug-in). Each value has one word, the same wherever it is shown. Portable
// C++.
#pragma once

#include "Text.h"

#include <optional>

namespace AdvancedEntrySilent {

enum class Outcome {
    // AdvancedEntry: the data folder was handed to the installer and ...
    Written,               // "written": index.dat holds the material path
    NoPathOption,          // "no-path-option": the command line sets no path
    PathCleared,           // "path-cleared": the last path option is empty
    PathOptionRefused,     // "path-option-refused": an argument meant as the path option breaks a rule (the detail says which)
    PathNotText,           // "path-not-text": the ANSI code page cannot spell the path
    FilePathTooLong,       // "file-path-too-long": index.dat's path has MAX_PATH characters or more
    PathTooLong,           // "path-too-long": index.dat would be larger than the reader takes (kMaxIndexFileBytes)
    DataFolderMissing,     // "data-folder-missing": no such folder (a host makes it when handed)
    DataFolderNotFolder,   // "data-folder-not-folder": a file stands at that name
    DataFolderDenied,      // "data-folder-denied": the folder could not be opened
    DataFolderLinked,      // "data-folder-linked": the folder is, or lies below, a link
    DataFolderNotWritable, // "data-folder-not-writable": no new file can be made in it
    FileReadOnly,          // "file-read-only": index.dat is read-only; left as it was
    FileIsFolder,          // "file-is-folder": a folder is named index.dat
    FileHeld,              // "file-held": another program kept index.dat open past the retries
    WriteFailed,           // "write-failed": writing or flushing failed (a full disk); old file kept
    // AdvancedEntry, before anything is handed:
    TableNull,             // "table-null": no table, or a null slot 5 or 10
    CommandLineNull,       // "command-line-null": the host answered null for the command line
    AppNameNull,           // "app-name-null": the host answered null for the application name
    AppNameNotText,        // "app-name-not-text": the name is no text of the ANSI code page
    AppNameRefused,        // "app-name-refused": the name would leave its folder (the detail says why)
    // Both exports:
    NoDocumentsFolder,     // "no-documents-folder": Windows gave no common documents folder
    DocumentsNotSpelled,   // "documents-folder-not-text": the ANSI code page cannot spell it
    OutOfMemory,           // "out-of-memory"
    // The uninstall step:
    Removed,               // "removed": index.dat and the data folder are gone (or were never there)
    DataFolderKept,        // "data-folder-kept": index.dat is gone; other files keep the folder
    // A rollback and a commit (an installer that undoes a failed install):
    Restored,              // "restored": the earlier index.dat or DataFolder is back
    NoBackup,              // "no-backup": nothing was kept to undo (the step never ran, or was committed)
    Discarded,             // "discarded": what was kept for a rollback is deleted
    // EntryPoint0:
    Stored,                // "stored": DataFolder holds the common documents folder
    KeyNotWritable,        // "key-not-writable": the key could not be created or written
    // The uninstall's registry step:
    Unregistered,          // "unregistered": DataFolder is gone (or was never there)
    // The ordinary uninstall of one application of the vendor's:
    RegistrationKept,      // "registration-kept": its record is gone; DataFolder stays for another application
};

// The outcome's word: lower case ASCII letters and hyphens.
const char* OutcomeWord(Outcome outcome);

// An outcome and what it may name (a folder, a rule), on one line.
struct Verdict {
    AdvancedEntrySilent::Outcome Outcome = AdvancedEntrySilent::Outcome::OutOfMemory;
    Text Detail;
};

// What a step below a call gives back: nullopt when it is done, else the
// outcome that ends the call there. (Elsewhere in the core std::optional
// holds a value that may be missing, never a failure.)
using StepFailure = std::optional<Outcome>;
// The same for a step whose failure also names something (a Verdict).
using StepStop = std::optional<Verdict>;

// The verdict `outcome`, with `detail` where there is something to name;
// out-of-memory (no detail) when there is no memory for the detail.
Verdict VerdictOf(Outcome outcome, TextView detail = TextView());

// The verdict `outcome` naming a Windows error: "error <code>", after
// "<what>: " when `what` is given; out-of-memory when there is no memory for
// the detail.
Verdict VerdictOfError(Outcome outcome, const char* what, long code);

// "<product> <version>: <export>: <word>[: <detail>]", the one line a call
// reports. Control characters in the detail become '?', so that the line
// stays one line.
// False, with `line` as it was, when there is no memory for it.
[[nodiscard]] bool OutcomeLine(const char* product, const char* version, const char* exportName,
                               const Verdict& verdict, Text& line);

// The line without a detail, "<product> <version>: <export>: <word>", into
// `buffer` (`size` bytes, NUL-terminated, cut to fit): what is told, with no
// memory at all, when there is none for the whole line.
void OutcomeLineHead(const char* product, const char* version, const char* exportName, Outcome outcome,
                     char* buffer, std::size_t size);

}  // namespace AdvancedEntrySilent
