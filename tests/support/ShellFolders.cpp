/*
 * Queries the common documents folder and can redirect it to a folder that does not exist.
 */
#include "ShellFolders.h"

#include <windows.h>
#include <shlobj.h>

namespace TestSupport {
namespace {

constexpr const wchar_t* kMissingFolder = L"C:\\advancedentrysilent-tests-missing-folder";

const wchar_t* MissingFolder()
{
    // Removes only an empty folder; failure is normal, as it is usually missing already.
    RemoveDirectoryW(kMissingFolder);
    return kMissingFolder;
}

}  // namespace

std::optional<std::string> CommonDocumentsFolder()
{
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return std::nullopt;
    return std::string(path);
}

BrokenCommonDocuments::BrokenCommonDocuments() : redirect_(MissingFolder()) {}

}  // namespace TestSupport
