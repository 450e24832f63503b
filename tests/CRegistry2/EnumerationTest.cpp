// GetSubKeys and GetValueNames: the registry's order, appended to the list.
#include "RegistryWrapperFixture.h"

namespace {

using TestSupport::OutcomeFields;
using TestSupport::RawSubKeys;
using TestSupport::RawValueNames;
using TestSupport::SetRawValue;

using List = std::vector<std::string>;

// Runs GetSubKeys and GetValueNames on a key "k" that SetUp creates anew for each test. Tests that
// apply to both walk the kEnumerations table, which pairs each method with a raw reader; the raw
// listing supplies the expected names and order, so no order is written into the tests. A list
// usually goes in with entries already in it, which shows whether a call appends or replaces.
class EnumerationTest : public TestSupport::RegistryWrapperTest {
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so it has to be called here, before sandbox_ is
        // used.
        RegistryWrapperTest::SetUp();
        sandbox_.CreateKey("k");
    }
};

struct EnumerationCase {
    const char* name;
    bool (CRegistry2::*enumerate)(HKEY, const char*, List&);
    List (*raw)(HKEY, const std::string&);
};
const EnumerationCase kEnumerations[] = {
    {"GetSubKeys", &CRegistry2::GetSubKeys, &RawSubKeys},
    {"GetValueNames", &CRegistry2::GetValueNames, &RawValueNames},
};

// Names are created out of order; the list follows the registry's index
// order, after what the list held already.
TEST_F(EnumerationTest, AppendsTheNamesInTheRegistrysOrder)
{
    // Each name becomes both a subkey and a value, so both table rows expect the same four names.
    for (const char* name : {"zeta", "Alpha", "mid", "beta"}) {
        sandbox_.CreateKey(std::string("k\\") + name);
        SetRawValue(Sandbox(), "k", name, REG_SZ, std::string("x", 2));
    }
    for (const EnumerationCase& c : kEnumerations) {
        SCOPED_TRACE(c.name);
        const List raw = c.raw(Sandbox(), "k");
        ASSERT_EQ(raw.size(), 4u);
        Preset();
        // The empty string is a second earlier entry: an implementation that clears the list or
        // drops blank entries fails the comparison.
        List list{"kept", ""};
        EXPECT_TRUE((registry_.*c.enumerate)(Sandbox(), "k", list));
        List expected{"kept", ""};
        expected.insert(expected.end(), raw.begin(), raw.end());
        EXPECT_EQ(list, expected);
        ExpectOutcome(OutcomeFields::Untouched());
        ExpectBufferUntouchedFrom(0);
        ExpectKeyClosed();
    }
}

TEST_F(EnumerationTest, AnEmptyKeyLeavesTheListAsItWas)
{
    for (const EnumerationCase& c : kEnumerations) {
        SCOPED_TRACE(c.name);
        Preset();
        List list{"a", "b"};
        EXPECT_TRUE((registry_.*c.enumerate)(Sandbox(), "k", list));
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        EXPECT_EQ(list, (List{"a", "b"}));
        ExpectKeyClosed();
    }
}

TEST_F(EnumerationTest, TheNamesAreTheWholeNames)
{
    const std::string longestKey(255, 'K');
    sandbox_.CreateKey("k\\" + longestKey);
    const std::string longestValue(259, 'V');  // 259 characters and the NUL fill 260 bytes
    SetRawValue(Sandbox(), "k", longestValue, REG_SZ, std::string("x", 2));
    SetRawValue(Sandbox(), "k", "", REG_SZ, std::string("default", 8));

    List keys;
    EXPECT_TRUE(registry_.GetSubKeys(Sandbox(), "k", keys));
    EXPECT_EQ(keys, List{longestKey});
    List values;
    EXPECT_TRUE(registry_.GetValueNames(Sandbox(), "k", values));
    EXPECT_EQ(values, RawValueNames(Sandbox(), "k"));
    EXPECT_EQ(values.size(), 2u) << "the default value has the empty name";
}

// A value name that does not fit in 260 bytes with its NUL ends the walk;
// the names before it are delivered.
TEST_F(EnumerationTest, GetValueNamesStopsAtTheFirstNameThatDoesNotFit)
{
    // 260 characters plus the NUL need 261 bytes, one more than the 260 available.
    const std::string tooLong(260, 'm');
    for (const std::string& name : {std::string("a"), std::string("b"), tooLong, std::string("x"), std::string("y")})
        SetRawValue(Sandbox(), "k", name, REG_DWORD, std::string(4, '\0'));
    const List raw = RawValueNames(Sandbox(), "k");
    List expected{"before"};
    for (const std::string& name : raw) {
        if (name.size() >= 260)
            break;
        expected.push_back(name);
    }
    // "before" counts as one entry, so more than one means a short name precedes the long one.
    // Were the long name last of the five, expected would hold 1 + 4 = 5 entries, equal to raw,
    // and the next check would stop the test.
    ASSERT_GT(expected.size(), 1u) << "no name comes before the long one";
    ASSERT_LT(expected.size(), raw.size()) << "the long name is the last: the walk would end there anyway";

    List list{"before"};
    // The result is true although the walk ended early, so it does not tell a caller that names
    // are absent from the list.
    EXPECT_TRUE(registry_.GetValueNames(Sandbox(), "k", list));
    EXPECT_EQ(list, expected);
    ExpectKeyClosed();
}

TEST_F(EnumerationTest, TakesAPredefinedRootAndAFullPath)
{
    sandbox_.CreateKey("k\\child");
    const std::string path = sandbox_.Path() + "\\k";
    List list;
    EXPECT_TRUE(registry_.GetSubKeys(HKEY_CURRENT_USER, path.c_str(), list));
    EXPECT_EQ(list, List{"child"});
}

}  // namespace
