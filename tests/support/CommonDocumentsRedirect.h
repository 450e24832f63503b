// Test helper: points the machine's common documents folder somewhere else
// for the life of an object, and repairs what a crashed run left there.
#pragma once

#include <windows.h>

#include <string>

namespace TestSupport {

// Points "Common Documents" (HKLM ... Explorer\User Shell Folders) of the
// machine at `folder` (REG_EXPAND_SZ, written with the wide API, so any name
// fits; `folder` may be missing, then the folder query fails) and puts the
// earlier value back when it ends, deleting the value when there was none.
// An earlier value that a crashed run left is put back as the prefix's
// default, %PUBLIC%\Documents: `folder` itself, a value starting with
// `leftoverRoot` (when not empty), or any value whose folder the shell cannot
// give. Fails the test when the folder query does
// not work after the value is put back. Tests that use it hold the
// common_documents resource lock.
class CommonDocumentsRedirect {
public:
    explicit CommonDocumentsRedirect(const std::wstring& folder, const std::wstring& leftoverRoot = L"");
    ~CommonDocumentsRedirect();
    CommonDocumentsRedirect(const CommonDocumentsRedirect&) = delete;
    CommonDocumentsRedirect& operator=(const CommonDocumentsRedirect&) = delete;

private:
    bool hadValue_ = false;
    DWORD type_ = 0;
    std::wstring value_;
};

// Puts the prefix's default (%PUBLIC%\Documents) back when "Common Documents"
// names `folder`: a redirect that a crashed run left behind. Anything else is
// left as it is.
void RepairCommonDocumentsLeftover(const std::wstring& folder);

}  // namespace TestSupport
