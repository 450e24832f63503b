// HoldFolderToRead (IndexFileRead.h), in an object of its own: only the
// reader holds a folder it is given by path.
#include "IndexFileRead.h"

#include "DataFolder.h"

namespace AdvancedEntrySilent {

StepFailure HoldFolderToRead(const WideText& folder, ScopedHandle& held, WideText& finalPath)
{
    held.Close();
    // "C:\" or "\\server\share": no parent to open it in.
    const std::size_t cut = folder.rfind(L'\\');
    const bool driveRoot = cut != WideText::npos && cut + 1 == folder.size();
    const bool share = folder.compare(0, 2, L"\\\\") == 0 && cut != WideText::npos &&
                       folder.find(L'\\', 2) == cut;
    if (cut == WideText::npos || driveRoot || share) {
        held.Reset(OpenFolder(folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE));
        if (!held.Valid())
            return FailureOfOpen(GetLastError());
    } else {
        const WideText parent = folder.substr(0, cut > 0 && folder[cut - 1] == L':' ? cut + 1 : cut);
        FolderChain chain;
        if (const StepFailure failure =
                HoldDataFolder(parent, folder.substr(cut + 1), FolderUse::Read, chain))
            return failure;
        held = std::move(chain.back());
    }
    const std::optional<WideText> path = FinalPath(held.Get());
    if (!path) {
        held.Close();
        return Outcome::DataFolderDenied;
    }
    finalPath = *path;
    return std::nullopt;
}

}  // namespace AdvancedEntrySilent
