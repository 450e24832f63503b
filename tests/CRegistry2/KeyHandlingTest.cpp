// Across the operations: a key that cannot be opened changes nothing, and no
// operation but the two opens returns with a key open.
#include "RegistryWrapperFixture.h"

#include <functional>

namespace {

using TestSupport::HandleCount;
using TestSupport::kFill;
using TestSupport::kSentinel;
using TestSupport::OutcomeFields;
using TestSupport::SetRawValue;

using List = std::vector<std::string>;

class KeyHandlingTest : public TestSupport::RegistryWrapperTest {
protected:
    void SetUp() override
    {
        RegistryWrapperTest::SetUp();
        sandbox_.CreateKey("k\\child");
        sandbox_.CreateKey("k\\tree\\below");
        SetRawValue(Sandbox(), "k", "text", REG_SZ, std::string("abc", 4));
        SetRawValue(Sandbox(), "k", "long", REG_SZ, std::string(300, 'l') + '\0');
        SetRawValue(Sandbox(), "k", "number", REG_DWORD, std::string("\x01\0\0\0", 4));
        // Readable by nobody: OpenPathRead fails on it although it exists.
        sandbox_.CreateKey("writable");
        SetRawValue(Sandbox(), "writable", "text", REG_SZ, std::string("abc", 4));
        sandbox_.Restrict("writable", KEY_WRITE);
    }
};

// The reads and enumerations on a key that is missing or may not be read:
// false or null, the caller's variable, buffer and list untouched, and no
// field but KeyHandle changed.
TEST_F(KeyHandlingTest, ReadsOfAKeyThatCannotBeOpenedChangeNothing)
{
    for (const char* path : {"missing", "k\\missing", "writable"}) {
        SCOPED_TRACE(path);
        Preset();
        EXPECT_EQ(registry_.GetKeyValue(Sandbox(), path, "text"), nullptr);
        ExpectOutcome(OutcomeFields::Untouched());

        DWORD value = kSentinel;
        EXPECT_FALSE(registry_.GetKeyValueDword(Sandbox(), path, "number", &value));
        EXPECT_EQ(value, kSentinel);
        ExpectOutcome(OutcomeFields::Untouched());

        unsigned char data[8];
        std::memset(data, kFill, sizeof data);
        EXPECT_FALSE(registry_.GetKeyValueBinary(Sandbox(), path, "text", data, sizeof data));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 8), std::string(8, static_cast<char>(kFill)));
        ExpectOutcome(OutcomeFields::Untouched());

        List list{"kept"};
        EXPECT_FALSE(registry_.GetSubKeys(Sandbox(), path, list));
        EXPECT_FALSE(registry_.GetValueNames(Sandbox(), path, list));
        EXPECT_EQ(list, List{"kept"});
        ExpectOutcome(OutcomeFields::Untouched());
        ExpectBufferUntouchedFrom(0);
    }
}

// After each operation the handle it put into KeyHandle is closed, and the
// key object has as many handles as before (only the test's own). Both the
// succeeding paths and those that fail after the open are covered.
TEST_F(KeyHandlingTest, NoOperationLeavesAKeyOpen)
{
    struct Case {
        const char* what;
        const char* watched;  // the key the operation opens
        std::function<void(CRegistry2&, HKEY)> operation;
    };
    const Case cases[] = {
        {"GetKeyValue", "k", [](CRegistry2& r, HKEY root) { r.GetKeyValue(root, "k", "text"); }},
        {"GetKeyValue, missing value", "k", [](CRegistry2& r, HKEY root) { r.GetKeyValue(root, "k", "none"); }},
        {"GetKeyValue, too long", "k", [](CRegistry2& r, HKEY root) { r.GetKeyValue(root, "k", "long"); }},
        {"GetKeyValueDword", "k",
         [](CRegistry2& r, HKEY root) {
             DWORD v = 0;
             r.GetKeyValueDword(root, "k", "number", &v);
         }},
        {"GetKeyValueDword, too long", "k",
         [](CRegistry2& r, HKEY root) {
             DWORD v = 0;
             r.GetKeyValueDword(root, "k", "text", &v);
         }},
        {"GetKeyValueBinary", "k",
         [](CRegistry2& r, HKEY root) {
             BYTE data[8];
             r.GetKeyValueBinary(root, "k", "text", data, sizeof data);
         }},
        {"SetKeyValue", "k", [](CRegistry2& r, HKEY root) { r.SetKeyValue(root, "k", "new", "x"); }},
        {"SetKeyValue, refused", "k",
         [](CRegistry2& r, HKEY root) { r.SetKeyValue(root, "k", std::string(16384, 'n').c_str(), "x"); }},
        {"SetKeyValueDword", "k", [](CRegistry2& r, HKEY root) { r.SetKeyValueDword(root, "k", "new", 1); }},
        {"GetSubKeys", "k",
         [](CRegistry2& r, HKEY root) {
             List list;
             r.GetSubKeys(root, "k", list);
         }},
        {"GetValueNames", "k",
         [](CRegistry2& r, HKEY root) {
             List list;
             r.GetValueNames(root, "k", list);
         }},
        {"DeleteKey", "k", [](CRegistry2& r, HKEY root) { r.DeleteKey(root, "k", "child"); }},
        {"DeleteKey, missing subkey", "k", [](CRegistry2& r, HKEY root) { r.DeleteKey(root, "k", "none"); }},
        {"DeleteKey, subkey with subkeys", "k", [](CRegistry2& r, HKEY root) { r.DeleteKey(root, "k", "tree"); }},
        // Opened for writing (KEY_WRITE), which this key allows; the subkey stays.
        {"DeleteKey on a key without read access", "writable",
         [](CRegistry2& r, HKEY root) { r.DeleteKey(root, "writable", "none"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY watch = nullptr;
        ASSERT_EQ(RegOpenKeyExA(Sandbox(), c.watched, 0, MAXIMUM_ALLOWED, &watch), ERROR_SUCCESS);
        const unsigned long before = HandleCount(watch);
        ASSERT_GT(before, 0u);
        Preset();
        c.operation(registry_, Sandbox());
        ExpectKeyClosed();
        EXPECT_EQ(HandleCount(watch), before) << "a handle on the key stays open";
        RegCloseKey(watch);
    }
}

}  // namespace
