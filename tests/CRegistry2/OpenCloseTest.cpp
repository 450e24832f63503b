// OpenPathRead, OpenPathWrite and ClosePath, and the state of a new object.
#include "RegistryWrapperFixture.h"

#include <new>

namespace {

using TestSupport::GrantedAccess;
using TestSupport::Hex;
using TestSupport::OutcomeFields;
using TestSupport::QueryKeyInfo;
using TestSupport::ReadRawValue;
using TestSupport::SentinelHandle;

// Checks the initial state of a CRegistry2 and then the life of the handle its two opens store in
// KeyHandle. An open that succeeds leaves the key open for direct registry calls through
// KeyHandle, and ClosePath ends that while keeping the stale handle value in the field. The kOpens
// table runs the same checks on both opens, and Preset fills the fields beforehand so that an
// unwanted write shows.
TEST(CRegistry2Object, StartsWithClearedFields)
{
    // Built on storage full of the fill byte: a field without an initializer
    // would keep it.
    alignas(CRegistry2) unsigned char storage[sizeof(CRegistry2)];
    std::memset(storage, TestSupport::kFill, sizeof storage);
    // No parentheses or braces follow the type: either could zero the members first and hide one
    // that has no initializer.
    CRegistry2* registry = new (storage) CRegistry2;
    EXPECT_EQ(registry->KeyHandle, nullptr);
    EXPECT_EQ(OutcomeFields::Of(*registry), (OutcomeFields{0, 0, ERROR_SUCCESS}));
    for (std::size_t i = 0; i < sizeof registry->ValueBuffer; ++i)
        ASSERT_EQ(registry->ValueBuffer[i], '\0') << "ValueBuffer[" << i << "]";
    // The object lives in a local array, so its destructor is called by hand; delete would try to
    // free the array.
    registry->~CRegistry2();
}

TEST(CRegistry2Object, ValueBufferHasRoomForATerminatorBeyondTheValueRoom)
{
    // sizeof does not evaluate its operand, so no object is built here. The buffer is 256 + 1 =
    // 257 bytes.
    EXPECT_EQ(sizeof(CRegistry2{}.ValueBuffer), CRegistry2::kValueRoom + 1);
    EXPECT_EQ(CRegistry2::kValueRoom, 256u);
}

using OpenCloseTest = TestSupport::RegistryWrapperTest;

struct OpenCase {
    const char* name;
    bool (CRegistry2::*open)(HKEY, const char*);
    ACCESS_MASK access;
};
// The access column is compared with the exact rights granted on the handle, so an open that asks
// for more than it needs fails as well.
const OpenCase kOpens[] = {
    {"OpenPathRead", &CRegistry2::OpenPathRead, KEY_READ},
    {"OpenPathWrite", &CRegistry2::OpenPathWrite, KEY_ALL_ACCESS},
};

TEST_F(OpenCloseTest, OpenKeepsTheKeyOpenWithItsRightsUntilClosePath)
{
    sandbox_.CreateKey("a\\b");
    for (const OpenCase& c : kOpens) {
        SCOPED_TRACE(c.name);
        Preset();
        ASSERT_TRUE((registry_.*c.open)(Sandbox(), "a\\b"));
        // Copied so that the value can still be compared and probed after ClosePath.
        const HKEY opened = registry_.KeyHandle;
        EXPECT_NE(opened, SentinelHandle());
        EXPECT_EQ(QueryKeyInfo(opened), ERROR_SUCCESS) << "the key is not open";
        EXPECT_EQ(Hex(GrantedAccess(opened)), Hex(c.access));
        ExpectOutcome(OutcomeFields::Untouched());
        ExpectBufferUntouchedFrom(0);

        EXPECT_EQ(registry_.ClosePath(), ERROR_SUCCESS);
        EXPECT_EQ(registry_.KeyHandle, opened) << "ClosePath keeps the handle value";
        // Querying the old value proves the close took place; the unchanged field alone would not
        // show it.
        EXPECT_EQ(QueryKeyInfo(opened), ERROR_INVALID_HANDLE) << "ClosePath did not close the key";
        ExpectOutcome(OutcomeFields::Untouched());
    }
}

TEST_F(OpenCloseTest, OpenTakesAPredefinedRootAndAFullPath)
{
    for (const OpenCase& c : kOpens) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE((registry_.*c.open)(HKEY_CURRENT_USER, sandbox_.Path().c_str()));
        EXPECT_EQ(registry_.ClosePath(), ERROR_SUCCESS);
    }
}

// The rights asked for decide what the caller can do through KeyHandle.
TEST_F(OpenCloseTest, ReadHandleCannotWriteAndWriteHandleCanAlsoRead)
{
    sandbox_.CreateKey("k");
    TestSupport::SetRawValue(Sandbox(), "k", "v", REG_SZ, std::string("old", 4));
    const std::string text("new", 4);
    char data[16];

    ASSERT_TRUE(registry_.OpenPathRead(Sandbox(), "k"));
    // The length 4 counts the NUL, as text holds "new" and its terminator.
    EXPECT_EQ(RegSetValueExA(registry_.KeyHandle, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), 4),
              ERROR_ACCESS_DENIED);
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(registry_.KeyHandle, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    registry_.ClosePath();
    ASSERT_TRUE(ReadRawValue(Sandbox(), "k", "v"));
    EXPECT_EQ(ReadRawValue(Sandbox(), "k", "v")->bytes, std::string("old", 4));

    // Full access, not KEY_WRITE: a KEY_WRITE handle could not query.
    ASSERT_TRUE(registry_.OpenPathWrite(Sandbox(), "k"));
    EXPECT_EQ(RegSetValueExA(registry_.KeyHandle, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), 4),
              ERROR_SUCCESS);
    // The query replaces size with the number of bytes it returned, so the full room has to be set
    // again before the second query.
    size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(registry_.KeyHandle, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    registry_.ClosePath();
    ASSERT_TRUE(ReadRawValue(Sandbox(), "k", "v"));
    EXPECT_EQ(ReadRawValue(Sandbox(), "k", "v")->bytes, text);
}

// KeyHandle is left out of these checks, so callers cannot rely on its value after a failed open.
// The paths cover a missing key directly below the root, one below an existing parent, and one
// whose parent is missing too.
TEST_F(OpenCloseTest, OpenFailsOnAMissingKeyAndChangesNoOtherField)
{
    sandbox_.CreateKey("a");
    for (const OpenCase& c : kOpens) {
        for (const char* path : {"missing", "a\\missing", "missing\\deeper"}) {
            SCOPED_TRACE(std::string(c.name) + " " + path);
            Preset();
            EXPECT_FALSE((registry_.*c.open)(Sandbox(), path));
            ExpectOutcome(OutcomeFields::Untouched());
            ExpectBufferUntouchedFrom(0);
        }
    }
}

// The registry checks the key's own DACL against the rights asked for.
TEST_F(OpenCloseTest, OpenWriteNeedsFullAccessAndOpenReadOnlyReadAccess)
{
    struct Case {
        const char* key;
        REGSAM allowed;
        bool read;
        bool write;
    };
    // KEY_READ | KEY_WRITE still lacks rights that KEY_ALL_ACCESS includes, such as DELETE and
    // WRITE_DAC, so the write open is refused. KEY_WRITE in turn lacks the query right that
    // KEY_READ asks for, so "writable" refuses both opens.
    const Case cases[] = {
        {"readable", KEY_READ, true, false},
        {"read-write", KEY_READ | KEY_WRITE, true, false},  // KEY_WRITE alone is not enough
        {"writable", KEY_WRITE, false, false},
        {"full", KEY_ALL_ACCESS, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        sandbox_.CreateKey(c.key);
        sandbox_.Restrict(c.key, c.allowed);
        Preset();
        EXPECT_EQ(registry_.OpenPathRead(Sandbox(), c.key), c.read);
        // The read handle is closed before the next open, which would otherwise overwrite the only
        // copy of it. After a refused open there is nothing to close.
        if (c.read)
            registry_.ClosePath();
        EXPECT_EQ(registry_.OpenPathWrite(Sandbox(), c.key), c.write);
        if (c.write)
            registry_.ClosePath();
        ExpectOutcome(OutcomeFields::Untouched());
    }
}

// ClosePath keeps the handle value, so a second call passes the same closed handle on. The
// differing results show that the code comes from the close itself and is not a fixed success.
TEST_F(OpenCloseTest, ClosePathHandsBackTheCodeOfTheClose)
{
    ASSERT_TRUE(registry_.OpenPathRead(Sandbox(), ""));
    EXPECT_EQ(registry_.ClosePath(), ERROR_SUCCESS);
    // The handle is closed already; nothing has reused its value since.
    EXPECT_EQ(registry_.ClosePath(), ERROR_INVALID_HANDLE);
}

}  // namespace
