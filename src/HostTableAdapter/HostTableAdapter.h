// AdvancedEntry's adapter for the installer's callback table: the table's
// two answers in, the core's verdict out.
#pragma once

#include "HostFunctionTable.h"
#include "Outcome.h"

namespace AdvancedEntrySilent {

// Asks the installer for "<InstallerCommandLine>" and then "<AppNameForDLL>",
// copies both answers once, and runs the core with the copies, handing the
// folder through PassDataFolder (in ANSI) between planning and writing. A
// null table or slot gives Outcome::TableNull, a null answer CommandLineNull
// or AppNameNull, a name that is no ANSI text AppNameNotText. When there is
// no memory for the copies, OutOfMemory, with nothing handed.
Verdict RunHostTable(const HostFunctionTable* table);

}  // namespace AdvancedEntrySilent
