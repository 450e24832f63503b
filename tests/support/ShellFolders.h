// Test helpers for the common documents folder of the test prefix.
#pragma once

#include <optional>
#include <string>

namespace TestSupport {

// What SHGetFolderPathA(CSIDL_COMMON_DOCUMENTS) gives, or nullopt when it fails.
std::optional<std::string> CommonDocumentsFolder();

// Points "Common Documents" (HKLM ... Explorer\User Shell Folders) of the
// machine at a folder that does not exist, so that the folder query fails,
// and puts the earlier value back when it ends. A value left pointing there
// by a crashed run is repaired to the prefix's default first. Tests that use
// it hold the common_documents resource lock.
class BrokenCommonDocuments {
public:
    BrokenCommonDocuments();
    ~BrokenCommonDocuments();
    BrokenCommonDocuments(const BrokenCommonDocuments&) = delete;
    BrokenCommonDocuments& operator=(const BrokenCommonDocuments&) = delete;

private:
    bool hadValue_ = false;
    unsigned long type_ = 0;
    std::string bytes_;
};

}  // namespace TestSupport
