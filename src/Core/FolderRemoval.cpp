#include "FolderRemoval.h"

#include "DataFolder.h"
#include "ScopedHandle.h"

#include <windows.h>

namespace AdvancedEntrySilent {
namespace {

bool StartsWith(const WideText& text, const wchar_t* prefix)
{
    return text.compare(0, WideText::traits_type::length(prefix), prefix) == 0;
}

bool EndsWith(const WideText& text, const wchar_t* suffix)
{
    const WideText::size_type length = WideText::traits_type::length(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Deletes every file of `folder` named "index.dat.<anything>.tmp". The
// search pattern also matches short (8.3) names, so each long name is
// checked again.
void DeleteStaleTemporaries(const WideText& folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(ExtendedPath(JoinPath(folder, L"index.dat.*.tmp")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const WideText name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && name.size() > 14 &&
            StartsWith(name, L"index.dat.") && EndsWith(name, L".tmp"))
            DeleteFileW(ExtendedPath(JoinPath(folder, name)).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

Outcome RemoveDataFolder(const DataFolderPlan& plan)
{
    {
        // Held without delete sharing while the files go: the folder cannot
        // be swapped for a link meanwhile.
        ScopedHandle held;
        Outcome failure = Outcome::DataFolderDenied;
        if (!OpenPlainDataFolder(plan.Documents, plan.AppName, held, failure))
            return failure;
        const WideText folder = JoinPath(plan.Documents, plan.AppName);
        DeleteFileW(ExtendedPath(JoinPath(folder, L"index.dat")).c_str());
        DeleteStaleTemporaries(folder);
    }
    // The folder, then "Vendor" of "Vendor\App", each only while empty.
    WideText level = plan.AppName;
    while (!level.empty()) {
        if (!RemoveDirectoryW(ExtendedPath(JoinPath(plan.Documents, level)).c_str()))
            return level == plan.AppName ? Outcome::DataFolderKept : Outcome::Removed;
        const WideText::size_type cut = level.rfind(L'\\');
        level.resize(cut == WideText::npos ? 0 : cut);
    }
    return Outcome::Removed;
}

}  // namespace AdvancedEntrySilent
