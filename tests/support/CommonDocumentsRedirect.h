// Test helper: points the machine's common documents folder somewhere else
// for the life of the object.
#pragma once

#include <string>

namespace TestSupport {

// Sets "Common Documents" (HKLM ... Explorer\User Shell Folders) to `folder`
// (REG_EXPAND_SZ), which must exist for the folder query to succeed, and
// puts the earlier value back when it ends. An earlier value that names a
// missing folder, or `folder` itself (left by a crashed run), is put back as
// the prefix's default, %PUBLIC%\Documents. Tests that use it hold the common_documents
// resource lock.
class RedirectedCommonDocuments {
public:
    explicit RedirectedCommonDocuments(const std::string& folder);
    ~RedirectedCommonDocuments();
    RedirectedCommonDocuments(const RedirectedCommonDocuments&) = delete;
    RedirectedCommonDocuments& operator=(const RedirectedCommonDocuments&) = delete;

private:
    bool hadValue_ = false;
    unsigned long type_ = 0;
    std::string bytes_;
};

// Puts the prefix's default (%PUBLIC%\Documents) back when "Common Documents"
// names `folder`: a redirect that a crashed run left behind.
void RepairCommonDocumentsLeftover(const std::string& folder);

}  // namespace TestSupport
