// The work of AdvancedEntry behind the export boundary.
#pragma once

#include "HostFunctionTable.h"

namespace SilentConfiguration {

// Asks the installer for "<InstallerCommandLine>" and then "<AppNameForDLL>".
// Stops there when either is null, or when the application name would lead
// out of its folder (AppNameStaysInFolder, after a strict conversion from the
// ANSI code page). Otherwise finds the material path, asks Windows for the
// common documents folder (stops when that fails or the ANSI code page cannot
// spell it), and hands "<folder>\<application name>" to PassDataFolder. When
// the material path is not empty, it replaces "index.dat" in that folder
// whole (ReplaceFileWhole), but only when the folder exists, is no link and
// lies under no link below the common documents folder, and the file path
// has fewer than MAX_PATH characters. Both slots must be non-null. May throw
// std::bad_alloc; the export catches it.
void Run(const HostFunctionTable& table);

}  // namespace SilentConfiguration
