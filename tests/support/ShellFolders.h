// Test helpers for the common documents folder of the test prefix.
#pragma once

#include "CommonDocumentsRedirect.h"

#include <optional>
#include <string>

namespace TestSupport {

// What SHGetFolderPathA(CSIDL_COMMON_DOCUMENTS) gives, or nullopt when it fails.
std::optional<std::string> CommonDocumentsFolder();

// A CommonDocumentsRedirect to a folder that does not exist (removed first
// when empty), so that the folder query fails while it lives. A value left
// pointing there by a crashed run is repaired to the prefix's default first.
// Tests that use it hold the common_documents resource lock.
class BrokenCommonDocuments {
public:
    BrokenCommonDocuments();

private:
    CommonDocumentsRedirect redirect_;
};

}  // namespace TestSupport
