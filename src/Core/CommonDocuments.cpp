#include "CommonDocuments.h"

#include "CodePage.h"

#include <shlobj.h>

namespace AdvancedEntrySilent {
namespace {

bool IsDriveRoot(WideView path)
{
    return path.size() == 3 && path[1] == L':' && path[2] == L'\\';
}

}  // namespace

StepFailure FindCommonDocuments(HWND owner, Folder& folder)
{
    folder = Folder();
    wchar_t path[MAX_PATH] = L"";
    const HRESULT result = SHGetFolderPathW(owner, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path);
    if (FAILED(result) || path[0] == L'\0')
        return Outcome::NoDocumentsFolder;
    Folder found;
    switch (NormalisedFolder(path, found.Wide)) {
    case Found::Yes: break;
    case Found::No: return Outcome::NoDocumentsFolder;
    case Found::NoMemory: return Outcome::OutOfMemory;
    }
    found.Ansi.emplace();
    switch (AnsiFromWide(found.Wide, *found.Ansi)) {
    case Found::Yes: break;
    case Found::No: return Outcome::DocumentsNotSpelled;
    case Found::NoMemory: return Outcome::OutOfMemory;
    }
    folder = std::move(found);
    return std::nullopt;
}

Found NormalisedFolder(WideView folder, WideText& normalised)
{
    if (folder.empty())
        return Found::No;
    // GetFullPathNameW takes a NUL-terminated path.
    WideText given;
    WideText path;
    if (!given.Assign(folder) || !path.Resize(MAX_PATH))
        return Found::NoMemory;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = GetFullPathNameW(given.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr);
        if (length == 0)
            return Found::No;
        if (length < path.size()) {
            path.Cut(length);
            while (path.size() > 1 && path.back() == L'\\' && !IsDriveRoot(path))
                path.PopBack();
            normalised = std::move(path);
            return Found::Yes;
        }
        if (!path.Resize(length))
            return Found::NoMemory;
    }
    return Found::No;
}

}  // namespace AdvancedEntrySilent
