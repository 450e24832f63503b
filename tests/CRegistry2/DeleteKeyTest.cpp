// DeleteKey: one level, by result code, with the parent closed on every path.
#include "RegistryWrapperFixture.h"

namespace {

using TestSupport::KeyExists;
using TestSupport::OutcomeFields;

using DeleteKeyTest = TestSupport::RegistryWrapperTest;

TEST_F(DeleteKeyTest, OutcomesByResultCode)
{
    struct Case {
        const char* what;
        const char* path;
        const char* name;
        LONG expected;
        bool opens;        // the parent path exists
        bool leafStays;    // p\leaf is still there afterwards
    };
    const Case cases[] = {
        {"a subkey without subkeys goes", "p", "leaf", ERROR_SUCCESS, true, false},
        {"missing path: the open's code", "missing", "leaf", ERROR_FILE_NOT_FOUND, false, true},
        {"missing subkey: the delete's code", "p", "missing", ERROR_FILE_NOT_FOUND, true, true},
        // One level only; Windows answers ERROR_ACCESS_DENIED too.
        {"a subkey with subkeys stays", "p", "tree", ERROR_ACCESS_DENIED, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox_.CreateKey("p\\leaf");
        sandbox_.CreateKey("p\\tree\\below");
        Preset();
        EXPECT_EQ(registry_.DeleteKey(Sandbox(), c.path, c.name), c.expected);
        EXPECT_EQ(KeyExists(Sandbox(), "p\\leaf"), c.leafStays);
        EXPECT_TRUE(KeyExists(Sandbox(), "p\\tree\\below"));
        if (c.opens)
            ExpectKeyClosed();
        ExpectOutcome(OutcomeFields::Untouched());  // LastResult is not written either
        ExpectBufferUntouchedFrom(0);
    }
}

TEST_F(DeleteKeyTest, TakesAPredefinedRootAndAFullPath)
{
    sandbox_.CreateKey("p\\leaf");
    const std::string parent = sandbox_.Path() + "\\p";
    EXPECT_EQ(registry_.DeleteKey(HKEY_CURRENT_USER, parent.c_str(), "leaf"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(Sandbox(), "p\\leaf"));
}

// The parent is opened for writing: write rights on it are enough, read
// rights are not.
TEST_F(DeleteKeyTest, NeedsWriteAccessToTheParent)
{
    struct Case {
        const char* parent;
        REGSAM allowed;
        LONG expected;
    };
    const Case cases[] = {
        {"writable", KEY_WRITE, ERROR_SUCCESS},
        {"readable", KEY_READ, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        const std::string leaf = std::string(c.parent) + "\\leaf";
        sandbox_.CreateKey(leaf);
        sandbox_.Restrict(c.parent, c.allowed);
        EXPECT_EQ(registry_.DeleteKey(Sandbox(), c.parent, "leaf"), c.expected);
        EXPECT_EQ(KeyExists(Sandbox(), leaf), c.expected != ERROR_SUCCESS);
    }
}

}  // namespace
