// The work of AdvancedEntry: one core that decides and says why, and the
// adapter for the installer's callback table. Other adapters (the NSIS
// plug-in) call the core with their own strings.
#pragma once

#include "HostFunctionTable.h"
#include "Outcome.h"
#include "WideText.h"

#include <optional>
#include <string>

namespace SilentConfiguration {

using AdvancedEntrySilent::Outcome;
using AdvancedEntrySilent::Verdict;
using AdvancedEntrySilent::WideText;

// The application name as an adapter took it, once: in UTF-16 always, and in
// the ANSI code page as well when it came that way (the folder handed in
// ANSI is then built from exactly those bytes).
struct AppNameText {
    WideText Wide;
    std::optional<std::string> Ansi;
};

// The material path as an adapter read it from its command line.
struct PathOption {
    enum class State { Absent, Cleared, Set, NotText, Refused };
    State Seen = State::Absent;
    std::string Value;  // ANSI bytes, when Seen is Set; the rule broken, when Refused
};

// The data folder, "<common documents>\<application name>", as handed: in
// UTF-16, and in the ANSI code page when the name has an ANSI spelling.
struct HandedFolder {
    WideText Wide;
    std::optional<std::string> Ansi;
};

// The data folder a call works on, decided once: the folder to hand, and
// the two parts it is made of, which the write checks the folder against
// (the common documents folder as a full, normalised path).
struct DataFolderPlan {
    HandedFolder Folder;
    WideText Documents;
    WideText AppName;
};

// The core, in two steps, so that an adapter hands the folder (and a host
// may make it) between them.
//
// PlanDataFolder checks the name (AppNameStaysInFolder; refused:
// Outcome::AppNameRefused with the rule as detail) and asks Windows for the
// common documents folder (NoDocumentsFolder, DocumentsNotSpelled; also
// NoDocumentsFolder when it has no full path). Returns
// false with `stop` set when the folder must not be handed.
bool PlanDataFolder(const AppNameText& appName, DataFolderPlan& plan, Verdict& stop);

// WriteConfiguration, once the folder was handed: when the path option is
// set, replaces "index.dat" in the folder whole, but only when the folder
// exists, is no link and lies under no link below the common documents
// folder, and the file path has fewer than MAX_PATH characters. Returns
// Written, or why nothing was written (NoPathOption, PathCleared, ...); the
// detail is the handed folder, or for PathOptionRefused the rule broken.
Verdict WriteConfiguration(const DataFolderPlan& plan, const PathOption& path);

// AdvancedEntry's adapter: asks the installer for "<InstallerCommandLine>"
// and then "<AppNameForDLL>", copies both answers once, and runs the core
// with them, handing the folder through PassDataFolder (in ANSI) between
// the two steps. A null
// table or slot gives Outcome::TableNull, a null answer CommandLineNull or
// AppNameNull, a name that is no ANSI text AppNameNotText. May throw
// std::bad_alloc.
Verdict Run(const HostFunctionTable* table);

}  // namespace SilentConfiguration
