// GetKeyValue, GetKeyValueDword and GetKeyValueBinary: what they deliver and
// which fields they write.
#include "RegistryWrapperFixture.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using TestSupport::Hex;
using TestSupport::kFill;
using TestSupport::kSentinel;
using TestSupport::OutcomeFields;
using TestSupport::SentinelHandle;
using TestSupport::SetRawValue;

std::string Bytes(const char* data, std::size_t size)
{
    return std::string(data, size);
}

std::string Printable(const std::string& bytes)
{
    std::string shown;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", byte);
            shown += hex;
        }
    }
    return shown;
}

class ValueReadTest : public TestSupport::RegistryWrapperTest {
protected:
    void SetUp() override
    {
        RegistryWrapperTest::SetUp();
        sandbox_.CreateKey("k");
    }
    void Store(const char* name, DWORD type, const std::string& bytes) { SetRawValue(Sandbox(), "k", name, type, bytes); }
};

// What GetKeyValue delivers, for data of several types and sizes. The text
// always ends with a NUL: data that brings none gets one right after it.
TEST_F(ValueReadTest, GetKeyValueDeliversTheDataOfAnyTypeThatFits)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string stored;     // bytes as stored (cbData = size)
        std::string delivered;  // ValueBuffer[0, size) after the read, terminator included
        DWORD size;             // ValueSize afterwards
    };
    const std::string chars255(255, 's');
    const std::string bytes256(256, 'b');
    const Case cases[] = {
        {"255 characters and the NUL", REG_SZ, chars255 + '\0', chars255 + '\0', 256},
        {"empty string", REG_SZ, std::string(1, '\0'), std::string(1, '\0'), 1},
        {"REG_DWORD", REG_DWORD, Bytes("\x78\x56\x34\x12", 4), Bytes("\x78\x56\x34\x12\0", 5), 4},
        {"binary without NUL", REG_BINARY, "xyz", Bytes("xyz\0", 4), 3},
        {"256 binary bytes: terminator in the extra byte", REG_BINARY, bytes256, bytes256 + '\0', 256},
        {"binary with a NUL of its own: nothing added", REG_BINARY, Bytes("a\0b", 3), Bytes("a\0b", 3), 3},
        {"string stored with cbData 0", REG_SZ, "", std::string(1, '\0'), 0},
        {"binary stored with cbData 0", REG_BINARY, "", std::string(1, '\0'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store("v", c.type, c.stored);
        Preset();
        const char* text = registry_.GetKeyValue(Sandbox(), "k", "v");
        ASSERT_EQ(text, registry_.ValueBuffer);
        ExpectOutcome(OutcomeFields{c.type, c.size, ERROR_SUCCESS});
        EXPECT_EQ(Printable(Bytes(registry_.ValueBuffer, c.delivered.size())), Printable(c.delivered));
        ExpectBufferUntouchedFrom(c.delivered.size());
        ExpectKeyClosed();
    }
}

// A string stored without its NUL (cbData 3). Windows keeps the 3 bytes and
// reports 3; Wine adds the NUL when the value is stored and reports 4, so
// under Wine the binary cases above are the ones that need the terminator.
// Either way the text ends right after the data and nothing beyond it is
// written.
TEST_F(ValueReadTest, GetKeyValueTerminatesAStringStoredWithoutNul)
{
    Store("v", REG_SZ, "abc");
    const char* text = registry_.GetKeyValue(Sandbox(), "k", "v");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(registry_.ValueSize == 3 || registry_.ValueSize == 4) << registry_.ValueSize;
    EXPECT_EQ(registry_.ValueType, static_cast<DWORD>(REG_SZ));
    ExpectBufferUntouchedFrom(4);
}

// A wrapper object with a guard region after it. Its buffer's last byte (the
// terminator's room), the padding before ValueSize and the guard hold the
// fill, so a write past the 256 bytes offered to the query shows wherever it
// lands: a terminator put at ValueBuffer[needed size] falls into the guard.
struct GuardedWrapper {
    CRegistry2 registry;
    unsigned char guard[8192];

    GuardedWrapper()
    {
        std::memset(registry.ValueBuffer, kFill, sizeof registry.ValueBuffer);
        std::memset(AfterBuffer(), kFill, AfterBufferSize());
        std::memset(guard, kFill, sizeof guard);
    }
    unsigned char* AfterBuffer()
    {
        return reinterpret_cast<unsigned char*>(registry.ValueBuffer) + sizeof registry.ValueBuffer;
    }
    std::size_t AfterBufferSize()
    {
        return static_cast<std::size_t>(reinterpret_cast<unsigned char*>(&registry.ValueSize) - AfterBuffer());
    }
    // The offset from ValueBuffer of the first byte past the 256 offered that
    // no longer holds the fill, or -1.
    long FirstWrittenPastTheRoom()
    {
        const int inBuffer = TestSupport::FirstOverwritten(registry, CRegistry2::kValueRoom);
        if (inBuffer >= 0)
            return inBuffer;
        for (std::size_t i = 0; i < AfterBufferSize(); ++i)
            if (AfterBuffer()[i] != kFill)
                return static_cast<long>(sizeof registry.ValueBuffer + i);
        for (std::size_t i = 0; i < sizeof guard; ++i)
            if (guard[i] != kFill)
                return static_cast<long>(guard + i - reinterpret_cast<unsigned char*>(registry.ValueBuffer));
        return -1;
    }
};

// Windows leaves the offered 256 bytes undefined when the value does not fit
// (Wine leaves them untouched): only the code, the size needed and the bytes
// past the room offered are checked.
TEST_F(ValueReadTest, GetKeyValueReportsTheNeededSizeWhenTheValueDoesNotFit)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string stored;
        DWORD needed;
    };
    const Case cases[] = {
        {"256 characters and the NUL", REG_SZ, std::string(256, 's') + '\0', 257},
        {"257 binary bytes", REG_BINARY, std::string(257, 'b'), 257},
        {"4000 characters", REG_SZ, std::string(4000, 's') + '\0', 4001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store("v", c.type, c.stored);
        const std::unique_ptr<GuardedWrapper> guarded(new GuardedWrapper);
        CRegistry2& registry = guarded->registry;
        EXPECT_EQ(registry.GetKeyValue(Sandbox(), "k", "v"), nullptr);
        EXPECT_EQ(registry.LastResult, ERROR_MORE_DATA);
        EXPECT_EQ(registry.ValueSize, c.needed);
        EXPECT_EQ(guarded->FirstWrittenPastTheRoom(), -1) << "written past the 256 bytes offered";
        EXPECT_EQ(TestSupport::QueryKeyInfo(registry.KeyHandle), ERROR_INVALID_HANDLE) << "the key stays open";
    }
}

TEST_F(ValueReadTest, GetKeyValueOnAMissingValueGivesFileNotFoundAndClosesTheKey)
{
    Store("other", REG_SZ, std::string("x", 2));
    EXPECT_EQ(registry_.GetKeyValue(Sandbox(), "k", "v"), nullptr);
    EXPECT_EQ(registry_.LastResult, ERROR_FILE_NOT_FOUND);
    ExpectBufferUntouchedFrom(0);
    ExpectKeyClosed();
}

// The buffer is not cleared before a query: a shorter value leaves the tail
// of a longer one behind it.
TEST_F(ValueReadTest, GetKeyValueLeavesBytesBeyondTheNewDataAsAnEarlierReadLeftThem)
{
    Store("long", REG_SZ, std::string(255, 'L') + '\0');
    Store("short", REG_SZ, std::string("ab", 3));
    ASSERT_NE(registry_.GetKeyValue(Sandbox(), "k", "long"), nullptr);
    ASSERT_NE(registry_.GetKeyValue(Sandbox(), "k", "short"), nullptr);
    EXPECT_STREQ(registry_.ValueBuffer, "ab");
    EXPECT_EQ(Bytes(registry_.ValueBuffer + 3, 253), std::string(252, 'L') + '\0');
    EXPECT_EQ(registry_.ValueSize, 3u);
}

TEST_F(ValueReadTest, GetKeyValueTakesAPredefinedRootAndAFullPath)
{
    Store("v", REG_SZ, std::string("full", 5));
    const std::string path = sandbox_.Path() + "\\k";
    const char* text = registry_.GetKeyValue(HKEY_CURRENT_USER, path.c_str(), "v");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "full");
}

// At most 4 bytes go straight into the caller's variable; a shorter value
// writes only its bytes.
TEST_F(ValueReadTest, GetKeyValueDwordReadsValuesOfUpToFourBytesOfAnyType)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string stored;
        DWORD expected;  // the variable afterwards, preset to 0xdeadbeef
    };
    const Case cases[] = {
        {"REG_DWORD", REG_DWORD, Bytes("\x04\x03\x02\x01", 4), 0x01020304},
        {"four-byte string", REG_SZ, Bytes("abc\0", 4), 0x00636261},
        {"two bytes: the high half stays", REG_BINARY, Bytes("\x11\x22", 2), 0xdead2211},
        {"no bytes: nothing written", REG_BINARY, "", kSentinel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store("v", c.type, c.stored);
        Preset();
        DWORD value = kSentinel;
        EXPECT_TRUE(registry_.GetKeyValueDword(Sandbox(), "k", "v", &value));
        EXPECT_EQ(Hex(value), Hex(c.expected));
        ExpectOutcome(OutcomeFields{c.type, static_cast<DWORD>(c.stored.size()), ERROR_SUCCESS});
        ExpectBufferUntouchedFrom(0);
        ExpectKeyClosed();
    }
}

TEST_F(ValueReadTest, GetKeyValueDwordReportsTheSizeOfALongerValue)
{
    struct Case {
        const char* what;
        DWORD type;
        std::string stored;
    };
    const Case cases[] = {
        {"five bytes", REG_BINARY, Bytes("\x01\x02\x03\x04\x05", 5)},
        {"REG_QWORD", REG_QWORD, std::string(8, '\x01')},
        {"string", REG_SZ, Bytes("abcdefgh\0", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store("v", c.type, c.stored);
        Preset();
        DWORD value = kSentinel;
        EXPECT_FALSE(registry_.GetKeyValueDword(Sandbox(), "k", "v", &value));
        ExpectOutcome(OutcomeFields{c.type, static_cast<DWORD>(c.stored.size()), ERROR_MORE_DATA});
        ExpectBufferUntouchedFrom(0);
        ExpectKeyClosed();
    }
}

TEST_F(ValueReadTest, GetKeyValueBinaryReadsIntoTheCallersBufferUpToItsSize)
{
    const std::string stored = Bytes("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10);
    Store("v", REG_BINARY, stored);
    struct Case {
        const char* what;
        int size;
        bool read;
        LONG result;
    };
    const Case cases[] = {
        {"exact fit", 10, true, ERROR_SUCCESS},
        {"more room than needed", 40, true, ERROR_SUCCESS},
        {"one byte short", 9, false, ERROR_MORE_DATA},
        {"no room", 0, false, ERROR_MORE_DATA},
        // A negative size offers no room, rather than 4 GB past the buffer.
        {"negative size", -1, false, ERROR_MORE_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preset();
        unsigned char data[64];
        std::memset(data, kFill, sizeof data);
        EXPECT_EQ(registry_.GetKeyValueBinary(Sandbox(), "k", "v", data, c.size), c.read);
        ExpectOutcome(OutcomeFields{REG_BINARY, 10, c.result});
        if (c.read) {
            EXPECT_EQ(Printable(Bytes(reinterpret_cast<char*>(data), 10)), Printable(stored));
            EXPECT_EQ(Printable(Bytes(reinterpret_cast<char*>(data) + 10, 54)), Printable(std::string(54, static_cast<char>(kFill))))
                << "written beyond the data";
        } else {
            // The room offered may hold anything afterwards (Windows leaves
            // it undefined); nothing past it is written.
            const std::size_t room = c.size < 0 ? 0 : static_cast<std::size_t>(c.size);
            EXPECT_EQ(Printable(Bytes(reinterpret_cast<char*>(data) + room, 64 - room)),
                      Printable(std::string(64 - room, static_cast<char>(kFill))))
                << "written past the room offered";
        }
        ExpectBufferUntouchedFrom(0);
        ExpectKeyClosed();
    }
}

TEST_F(ValueReadTest, GetKeyValueBinaryReadsAValueOfAnyType)
{
    Store("v", REG_SZ, Bytes("text\0", 5));
    char data[8] = {};
    ASSERT_TRUE(registry_.GetKeyValueBinary(Sandbox(), "k", "v", reinterpret_cast<BYTE*>(data), sizeof data));
    EXPECT_STREQ(data, "text");
    ExpectOutcome(OutcomeFields{REG_SZ, 5, ERROR_SUCCESS});
}

// Reads of a missing value: the query's code, and the key closed again.
TEST_F(ValueReadTest, DwordAndBinaryReadsOfAMissingValueGiveFileNotFound)
{
    DWORD value = kSentinel;
    EXPECT_FALSE(registry_.GetKeyValueDword(Sandbox(), "k", "missing", &value));
    EXPECT_EQ(registry_.LastResult, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, kSentinel);
    ExpectKeyClosed();

    Preset();
    unsigned char data[8];
    std::memset(data, kFill, sizeof data);
    EXPECT_FALSE(registry_.GetKeyValueBinary(Sandbox(), "k", "missing", data, sizeof data));
    EXPECT_EQ(registry_.LastResult, ERROR_FILE_NOT_FOUND);
    ExpectKeyClosed();
}

}  // namespace
