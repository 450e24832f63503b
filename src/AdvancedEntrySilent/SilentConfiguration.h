// The work of AdvancedEntry behind the export boundary.
#pragma once

#include "HostFunctionTable.h"

namespace SilentConfiguration {

// Asks the installer for "<InstallerCommandLine>" and then "<AppNameForDLL>".
// When either is null, stops there. Otherwise finds the material path, asks
// Windows for the common documents folder (stops when that fails), hands
// "<folder>\<application name>" to PassDataFolder and, when the material path
// is not empty, writes "index.dat" into that folder. A file path that does not
// fit in MAX_PATH is not opened. Both slots must be non-null. May throw
// std::bad_alloc; the export catches it.
void Run(const HostFunctionTable& table);

}  // namespace SilentConfiguration
