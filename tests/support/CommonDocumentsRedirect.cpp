/*
 * Changes one machine-wide registry value for the life of an object. The constructor saves the
 * type and text it finds, or the default in their place when they look like a leftover, and then
 * stores the new folder. The destructor writes the saved pair back, or deletes the value when none
 * was found.
 */
#include "CommonDocumentsRedirect.h"

#include "WideNames.h"

#include <gtest/gtest.h>

#include <optional>

namespace TestSupport {
namespace {

constexpr const wchar_t* kUserShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const wchar_t* kCommonDocuments = L"Common Documents";
constexpr const wchar_t* kDefaultCommonDocuments = L"%PUBLIC%\\Documents";

void StoreCommonDocuments(DWORD type, const std::wstring& value)
{
    HKEY key = nullptr;
    // A failed ASSERT leaves only this function, so the calling constructor or destructor still
    // runs to its end.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUserShellFolders, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    // The size is in bytes and includes the closing NUL: a text of 4 characters gives (4 + 1) * 2
    // = 10.
    const LONG result = RegSetValueExW(key, kCommonDocuments, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    // Closed before the result is checked, since a failing ASSERT returns at once and would leave
    // the key open.
    RegCloseKey(key);
    ASSERT_EQ(result, ERROR_SUCCESS) << "storing Common Documents = " << Utf8(value);
}

void DeleteCommonDocuments()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUserShellFolders, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, kCommonDocuments);
        RegCloseKey(key);
    }
}

}  // namespace

CommonDocumentsRedirect::CommonDocumentsRedirect(const std::wstring& folder, const std::wstring& leftoverRoot)
{
    const auto original = ReadValueW(HKEY_LOCAL_MACHINE, kUserShellFolders, kCommonDocuments);
    if (original) {
        hadValue_ = true;
        type_ = original->first;
        value_ = original->second;
        // rfind from position 0 can match only at the start, which makes this a prefix test. An
        // empty root would match every value, hence the check before it.
        const bool belowRoot = !leftoverRoot.empty() && value_.rfind(leftoverRoot, 0) == 0;
        // Read before the new value is stored: the shell still gives the earlier one.
        if (value_ == folder || belowRoot || !CommonDocumentsFolderW()) {
            type_ = REG_EXPAND_SZ;
            value_ = kDefaultCommonDocuments;
        }
    }
    StoreCommonDocuments(REG_EXPAND_SZ, folder);
}

CommonDocumentsRedirect::~CommonDocumentsRedirect()
{
    if (hadValue_)
        StoreCommonDocuments(type_, value_);
    else
        DeleteCommonDocuments();
    EXPECT_TRUE(CommonDocumentsFolderW()) << "the folder query of the machine was not repaired";
}

void RepairCommonDocumentsLeftover(const std::wstring& folder)
{
    const auto value = ReadValueW(HKEY_LOCAL_MACHINE, kUserShellFolders, kCommonDocuments);
    if (value && value->second == folder)
        StoreCommonDocuments(REG_EXPAND_SZ, kDefaultCommonDocuments);
}

}  // namespace TestSupport
