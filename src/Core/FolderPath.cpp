#include "FolderPath.h"

namespace AdvancedEntrySilent {

bool JoinPath(WideView folder, WideView name, WideText& joined)
{
    WideText path;
    const bool separator = folder.empty() || folder.back() != L'\\';
    if (!path.Reserve(folder.size() + 1 + name.size()) || !path.Append(folder) ||
        (separator && !path.Append(L'\\')) || !path.Append(name))
        return false;
    joined = std::move(path);
    return true;
}

bool ExtendedPath(WideView path, WideText& extended)
{
    WideText result;
    bool built;
    if (path.StartsWith(L"\\\\?\\"))
        built = result.Assign(path);
    else if (path.StartsWith(L"\\\\"))
        built = result.Reserve(path.size() + 6) && result.Append(L"\\\\?\\UNC\\") && result.Append(path.Part(2));
    else
        built = result.Reserve(path.size() + 4) && result.Append(L"\\\\?\\") && result.Append(path);
    if (!built)
        return false;
    extended = std::move(result);
    return true;
}

}  // namespace AdvancedEntrySilent
