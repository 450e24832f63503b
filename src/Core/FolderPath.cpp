/*
 * Joins and prefixes paths purely as text, without validating them.
 */
#include "FolderPath.h"

namespace AdvancedEntrySilent {

WideText JoinPath(const WideText& folder, const WideText& name)
{
    if (!folder.empty() && folder.back() == L'\\')
        return folder + name;
    return folder + L'\\' + name;
}

WideText ExtendedPath(const WideText& path)
{
    // Must come before the UNC test, which this prefix would match too.
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    if (path.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

}  // namespace AdvancedEntrySilent
