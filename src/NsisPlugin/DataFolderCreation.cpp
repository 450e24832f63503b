/*
 * Creates the planned folder below the Documents path one level at a time, since CreateDirectoryW
 * makes only the last component of a path.
 */
#include "DataFolderCreation.h"

#include "DataFolder.h"

#include <windows.h>

namespace NsisPlugin {

void MakeDataFolder(const SilentConfiguration::DataFolderPlan& plan)
{
    using AdvancedEntrySilent::WideText;
    WideText folder = plan.Documents;
    WideText::size_type start = 0;
    // For "A\B" the passes take "A", then "B"; start becomes 4, past the size of 3, and the loop
    // ends.
    while (start <= plan.AppName.size()) {
        WideText::size_type end = plan.AppName.find(L'\\', start);
        if (end == WideText::npos)
            end = plan.AppName.size();
        folder = AdvancedEntrySilent::JoinPath(folder, plan.AppName.substr(start, end - start));
        CreateDirectoryW(AdvancedEntrySilent::ExtendedPath(folder).c_str(), nullptr);
        start = end + 1;
    }
}

}  // namespace NsisPlugin
