#include "CommonDocumentsRedirect.h"

#include "RegistrySandbox.h"
#include "ShellFolders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

namespace TestSupport {
namespace {

constexpr const char* kUserShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kCommonDocuments = "Common Documents";

std::string DefaultValue()
{
    return std::string("%PUBLIC%\\Documents") + '\0';
}

}  // namespace

void RepairCommonDocumentsLeftover(const std::string& folder)
{
    const std::optional<RawValue> value = ReadRawValue(HKEY_LOCAL_MACHINE, kUserShellFolders, kCommonDocuments);
    if (value && value->bytes == folder + '\0')
        SetRawValue(HKEY_LOCAL_MACHINE, kUserShellFolders, kCommonDocuments, REG_EXPAND_SZ, DefaultValue());
}

RedirectedCommonDocuments::RedirectedCommonDocuments(const std::string& folder)
{
    const std::optional<RawValue> original = ReadRawValue(HKEY_LOCAL_MACHINE, kUserShellFolders, kCommonDocuments);
    if (original) {
        hadValue_ = true;
        type_ = original->type;
        bytes_ = original->bytes;
        if (bytes_ == folder + '\0' || !CommonDocumentsFolder()) {
            type_ = REG_EXPAND_SZ;
            bytes_ = DefaultValue();
        }
    }
    SetRawValue(HKEY_LOCAL_MACHINE, kUserShellFolders, kCommonDocuments, REG_EXPAND_SZ, folder + '\0');
}

RedirectedCommonDocuments::~RedirectedCommonDocuments()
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
