// HoldFolderToRead (IndexFileRead.h), in an object of its own: only the
// reader holds a folder it is given by path.
#include "IndexFileRead.h"

#include "DataFolder.h"

namespace AdvancedEntrySilent {

StepFailure HoldFolderToRead(WideView folder, ScopedHandle& held, WideText& finalPath)
{
    held.Close();
    // "C:\" or "\\server\share": no parent to open it in.
    const std::size_t cut = folder.FindLast(L'\\');
    const bool driveRoot = cut != WideView::kNone && cut + 1 == folder.size();
    const bool share = folder.StartsWith(L"\\\\") && cut != WideView::kNone && folder.Find(L'\\', 2) == cut;
    if (cut == WideView::kNone || driveRoot || share) {
        held.Reset(OpenFolder(folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE));
        if (!held.Valid())
            return FailureOfOpen(GetLastError());
    } else {
        const WideView parent = folder.Part(0, cut > 0 && folder[cut - 1] == L':' ? cut + 1 : cut);
        FolderChain chain;
        if (const StepFailure failure = HoldDataFolder(parent, folder.Part(cut + 1), FolderUse::Read, chain))
            return failure;
        held = std::move(chain.back());
    }
    const Found found = FinalPath(held.Get(), finalPath);
    if (found != Found::Yes) {
        held.Close();
        return found == Found::NoMemory ? Outcome::OutOfMemory : Outcome::DataFolderDenied;
    }
    return std::nullopt;
}

}  // namespace AdvancedEntrySilent
