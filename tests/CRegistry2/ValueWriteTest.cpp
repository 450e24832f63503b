// SetKeyValue and SetKeyValueDword: what is stored, which fields change, and
// that they never create a key.
#include "RegistryWrapperFixture.h"

namespace {

using TestSupport::kSentinel;
using TestSupport::KeyExists;
using TestSupport::OutcomeFields;
using TestSupport::RawValue;
using TestSupport::ReadRawValue;
using TestSupport::SetRawValue;

// SetUp gives each test its own key "k" to write into, so the tests pass in any order.
class ValueWriteTest : public TestSupport::RegistryWrapperTest {
protected:
    void SetUp() override
    {
        RegistryWrapperTest::SetUp();
        sandbox_.CreateKey("k");
    }
    // The stored value as "type:bytes", or "none".
    std::string Stored(const char* name) const
    {
        // Reads through the fixture's helper and not through registry_, so what a test sees does
        // not depend on the wrapper's own reading.
        const std::optional<RawValue> value = ReadRawValue(Sandbox(), "k", name);
        // The type is in decimal: REG_SZ is 1 and REG_DWORD is 4, so a stored "hello" reads as
        // "1:hello" plus its NUL.
        return value ? std::to_string(value->type) + ":" + value->bytes : "none";
    }
};

TEST_F(ValueWriteTest, SetKeyValueStoresTheTextWithItsNulAsRegSz)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"short text", "hello"},
        {"empty text: one byte, the NUL", ""},
        {"longer than GetKeyValue can read back", std::string(300, 't')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the fields each round, or a result left by the case before could pass for this
        // one.
        Preset();
        registry_.SetKeyValue(Sandbox(), "k", "v", c.text.c_str());
        EXPECT_EQ(Stored("v"), "1:" + c.text + '\0');
        // ValueSize counts the NUL: 6 for "hello", 1 for the empty text, 301 for the long one.
        ExpectOutcome(OutcomeFields{kSentinel, static_cast<DWORD>(c.text.size() + 1), ERROR_SUCCESS});
        ExpectBufferUntouchedFrom(0);
        ExpectKeyClosed();
    }
}

TEST_F(ValueWriteTest, WritesReplaceAValueOfAnyType)
{
    struct Case {
        const char* what;
        DWORD oldType;
        std::string oldBytes;
    };
    // Explicit lengths keep the embedded NULs: without the 5, "a\0b\0\0" would end after "a". Old
    // data longer than the new shows that no tail survives.
    const Case cases[] = {
        {"REG_DWORD", REG_DWORD, std::string("\x01\x02\x03\x04", 4)},
        {"REG_BINARY", REG_BINARY, std::string(40, 'b')},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, std::string("%TEMP%\\longer than the new text") + '\0'},
        {"REG_MULTI_SZ", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRawValue(Sandbox(), "k", "text", c.oldType, c.oldBytes);
        SetRawValue(Sandbox(), "k", "number", c.oldType, c.oldBytes);
        registry_.SetKeyValue(Sandbox(), "k", "text", "new");
        registry_.SetKeyValueDword(Sandbox(), "k", "number", 0x0a0b0c0d);
        // A length of 6 takes in the literal's own closing NUL, which is stored with the text.
        EXPECT_EQ(Stored("text"), std::string("1:new", 6));
        // Registry DWORDs lie in memory order, low byte first: 0x0a0b0c0d becomes 0d 0c 0b 0a.
        EXPECT_EQ(Stored("number"), "4:" + std::string("\x0d\x0c\x0b\x0a", 4));
    }
}

TEST_F(ValueWriteTest, SetKeyValueDwordStoresFourBytesAndLeavesValueSize)
{
    registry_.SetKeyValueDword(Sandbox(), "k", "v", 0x00000000);
    EXPECT_EQ(Stored("v"), "4:" + std::string(4, '\0'));
    // The second field is ValueSize. It keeps the sentinel here, while SetKeyValue sets it.
    ExpectOutcome(OutcomeFields{kSentinel, kSentinel, ERROR_SUCCESS});
    ExpectBufferUntouchedFrom(0);
    ExpectKeyClosed();
}

TEST_F(ValueWriteTest, WritesTakeAPredefinedRootAndAFullPath)
{
    // Leads from HKEY_CURRENT_USER to the same key that Stored() reaches through Sandbox().
    const std::string path = sandbox_.Path() + "\\k";
    registry_.SetKeyValue(HKEY_CURRENT_USER, path.c_str(), "text", "x");
    registry_.SetKeyValueDword(HKEY_CURRENT_USER, path.c_str(), "number", 7);
    EXPECT_EQ(Stored("text"), std::string("1:x", 4));
    EXPECT_EQ(Stored("number"), "4:" + std::string("\x07\0\0\0", 4));
}

// A key that cannot be opened with full access: nothing is written, nothing
// is created, and no field records the failure.
TEST_F(ValueWriteTest, WritesBelowAKeyThatCannotBeOpenedChangeNothing)
{
    sandbox_.CreateKey("read-write");
    SetRawValue(Sandbox(), "read-write", "v", REG_SZ, std::string("old", 4));
    // Comes after the value is set, as the key is restricted from here on. Read and write rights
    // together are still less than KEY_ALL_ACCESS, so an open asking for full access fails.
    sandbox_.Restrict("read-write", KEY_READ | KEY_WRITE);
    for (const char* path : {"missing", "k\\missing\\deeper", "read-write"}) {
        SCOPED_TRACE(path);
        Preset();
        registry_.SetKeyValue(Sandbox(), path, "v", "text");
        ExpectOutcome(OutcomeFields::Untouched());
        // No Preset() in between: the fields must still be untouched after both calls.
        registry_.SetKeyValueDword(Sandbox(), path, "v", 1);
        ExpectOutcome(OutcomeFields::Untouched());
        ExpectBufferUntouchedFrom(0);
    }
    EXPECT_FALSE(KeyExists(Sandbox(), "missing"));
    EXPECT_FALSE(KeyExists(Sandbox(), "k\\missing"));
    const auto kept = ReadRawValue(Sandbox(), "read-write", "v");
    // ASSERT ends the test here if the value is gone, since the next line dereferences it.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, std::string("old", 4));
}

// A write that the registry refuses once the key is open: its code is kept
// and the key is closed. Value names are limited to 16383 characters.
TEST_F(ValueWriteTest, AFailedWriteLeavesItsCodeInLastResult)
{
    // One character over the limit, so the key opens and only the write fails.
    const std::string tooLong(16384, 'n');
    registry_.SetKeyValue(Sandbox(), "k", tooLong.c_str(), "text");
    EXPECT_NE(registry_.LastResult, ERROR_SUCCESS);
    // Neither success nor the sentinel means a code was really stored; which one is left open.
    EXPECT_NE(registry_.LastResult, static_cast<LONG>(kSentinel));
    // "text" and its NUL make 5: the size is set even though the write fails.
    EXPECT_EQ(registry_.ValueSize, 5u);
    ExpectKeyClosed();

    // Clears the 5 and the error code left by the first call, so the checks below see only the
    // DWORD write.
    Preset();
    registry_.SetKeyValueDword(Sandbox(), "k", tooLong.c_str(), 1);
    EXPECT_NE(registry_.LastResult, ERROR_SUCCESS);
    EXPECT_NE(registry_.LastResult, static_cast<LONG>(kSentinel));
    EXPECT_EQ(registry_.ValueSize, kSentinel);
    ExpectKeyClosed();
    EXPECT_EQ(TestSupport::RawValueNames(Sandbox(), "k"), std::vector<std::string>{});
}

}  // namespace
