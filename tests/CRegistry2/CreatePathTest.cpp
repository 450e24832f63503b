// CreatePath: every missing level, existing keys kept, and a handle of its own.
#include "RegistryWrapperFixture.h"

namespace {

using TestSupport::HandleCount;
using TestSupport::KeyExists;
using TestSupport::OutcomeFields;
using TestSupport::RawSubKeys;
using TestSupport::ReadRawValue;
using TestSupport::SentinelHandle;

using CreatePathTest = TestSupport::RegistryWrapperTest;

TEST_F(CreatePathTest, CreatesEveryMissingLevelAndTouchesNoField)
{
    sandbox_.CreateKey("a");
    ASSERT_TRUE(registry_.CreatePath(Sandbox(), "a\\b\\c\\d"));
    EXPECT_TRUE(KeyExists(Sandbox(), "a\\b\\c\\d"));
    EXPECT_EQ(registry_.KeyHandle, SentinelHandle()) << "CreatePath works with a handle of its own";
    ExpectOutcome(OutcomeFields::Untouched());
    ExpectBufferUntouchedFrom(0);
}

TEST_F(CreatePathTest, TakesAPredefinedRootAndAFullPath)
{
    const std::string path = sandbox_.Path() + "\\x\\y";
    ASSERT_TRUE(registry_.CreatePath(HKEY_CURRENT_USER, path.c_str()));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, path));
}

TEST_F(CreatePathTest, ExistingKeyCountsAsSuccessAndKeepsItsContents)
{
    sandbox_.CreateKey("a\\b\\child");
    TestSupport::SetRawValue(Sandbox(), "a\\b", "v", REG_SZ, std::string("keep", 5));
    ASSERT_TRUE(registry_.CreatePath(Sandbox(), "a\\b"));
    EXPECT_EQ(RawSubKeys(Sandbox(), "a\\b"), std::vector<std::string>{"child"});
    const auto value = ReadRawValue(Sandbox(), "a\\b", "v");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->bytes, std::string("keep", 5));
    ExpectOutcome(OutcomeFields::Untouched());
}

// The key is created non-volatile: a non-volatile subkey can go below it
// (below a volatile key that fails with ERROR_CHILD_MUST_BE_VOLATILE).
TEST_F(CreatePathTest, CreatesNonVolatileKeys)
{
    ASSERT_TRUE(registry_.CreatePath(Sandbox(), "a\\b"));
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExA(Sandbox(), "a\\b\\c", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &child,
                              nullptr),
              ERROR_SUCCESS);
    if (child)
        RegCloseKey(child);
}

// The handle the operation opens is its own and closed again: the number of
// handles on the key object is what it was before.
TEST_F(CreatePathTest, LeavesNoHandleOnTheKeyOpen)
{
    sandbox_.CreateKey("existing");
    HKEY watch = nullptr;
    ASSERT_EQ(RegOpenKeyExA(Sandbox(), "existing", 0, KEY_READ, &watch), ERROR_SUCCESS);
    const unsigned long before = HandleCount(watch);
    ASSERT_EQ(before, 1u) << "no other handle is open on the key";
    ASSERT_TRUE(registry_.CreatePath(Sandbox(), "existing"));
    EXPECT_EQ(HandleCount(watch), before);
    RegCloseKey(watch);

    ASSERT_TRUE(registry_.CreatePath(Sandbox(), "new\\level"));
    ASSERT_EQ(RegOpenKeyExA(Sandbox(), "new\\level", 0, KEY_READ, &watch), ERROR_SUCCESS);
    EXPECT_EQ(HandleCount(watch), 1u) << "only this handle should be open on the new key";
    RegCloseKey(watch);
}

TEST_F(CreatePathTest, FailsWhenTheKeyCannotBeCreatedOrOpenedWithFullAccess)
{
    sandbox_.CreateKey("volatile", REG_OPTION_VOLATILE);
    sandbox_.CreateKey("readable");
    sandbox_.Restrict("readable", KEY_READ | KEY_WRITE);
    struct Case {
        const char* path;
        const char* missing;  // the key that must not exist afterwards, if any
    };
    const Case cases[] = {
        {"volatile\\a\\b", "volatile\\a"},  // below a volatile key: ERROR_CHILD_MUST_BE_VOLATILE
        {"readable", nullptr},              // exists, but full access is denied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Preset();
        EXPECT_FALSE(registry_.CreatePath(Sandbox(), c.path));
        if (c.missing) {
            EXPECT_FALSE(KeyExists(Sandbox(), c.missing));
        }
        EXPECT_EQ(registry_.KeyHandle, SentinelHandle());
        ExpectOutcome(OutcomeFields::Untouched());
    }
}

}  // namespace
