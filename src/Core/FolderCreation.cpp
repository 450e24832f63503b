/*
 * Makes the levels from the top down, because CreateDirectoryW creates only the last level of a
 * path.
 */
#include "FolderCreation.h"

#include "DataFolder.h"

#include <windows.h>

namespace AdvancedEntrySilent {

void MakeDataFolder(const DataFolderPlan& plan)
{
    WideText folder = plan.Documents;
    WideText::size_type start = 0;
    // For "Vendor\App" end is 6, then 10 (the size); start becomes 11 and the loop stops.
    while (start <= plan.AppName.size()) {
        WideText::size_type end = plan.AppName.find(L'\\', start);
        if (end == WideText::npos)
            end = plan.AppName.size();
        folder = JoinPath(folder, plan.AppName.substr(start, end - start));
        CreateDirectoryW(ExtendedPath(folder).c_str(), nullptr);
        start = end + 1;
    }
}

}  // namespace AdvancedEntrySilent
