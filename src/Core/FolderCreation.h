// Making the data folder, as an installer does with the folder handed to it.
#pragma once

#include "Configuration.h"

namespace AdvancedEntrySilent {

// Creates the data folder of `plan` with every level of its application name
// that is missing ("Vendor\App" makes "Vendor", then "App"), below the common
// documents folder and with the wide API, so a name the ANSI code page cannot
// spell is made as well. A level that exists, or cannot be made, is passed
// over: the write that follows finds out whether the folder is usable and
// says why not. May throw std::bad_alloc.
void MakeDataFolder(const DataFolderPlan& plan);

}  // namespace AdvancedEntrySilent
