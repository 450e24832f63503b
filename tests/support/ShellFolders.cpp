#include "ShellFolders.h"

#include "RegistrySandbox.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

namespace TestSupport {
namespace {

constexpr const char* kUserShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kCommonDocuments = "Common Documents";
constexpr const char* kMissingFolder = "C:\\advancedentrysilent-tests-missing-folder";

}  // namespace

std::optional<std::string> CommonDocumentsFolder()
{
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return std::nullopt;
    return std::string(path);
}

BrokenCommonDocuments::BrokenCommonDocuments()
{
    RemoveDirectoryA(kMissingFolder);
    const std::string broken = std::string(kMissingFolder) + '\0';
    const std::optional<RawValue> original = ReadRawValue(HKEY_LOCAL_MACHINE, kUserShellFolders, kCommonDocuments);
    if (original) {
        hadValue_ = true;
        type_ = original->type;
        bytes_ = original->bytes;
        if (bytes_ == broken) {
            type_ = REG_EXPAND_SZ;
            bytes_ = std::string("%PUBLIC%\\Documents") + '\0';
        }
    }
    SetRawValue(HKEY_LOCAL_MACHINE, kUserShellFolders, kCommonDocuments, REG_EXPAND_SZ, broken);
}

BrokenCommonDocuments::~BrokenCommonDocuments()
{
    if (hadValue_) {
        SetRawValue(HKEY_LOCAL_MACHINE, kUserShellFolders, kCommonDocuments, type_, bytes_);
    } else {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUserShellFolders, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, kCommonDocuments);
            RegCloseKey(key);
        }
    }
    EXPECT_TRUE(CommonDocumentsFolder()) << "the folder query of the machine was not repaired";
}

}  // namespace TestSupport
