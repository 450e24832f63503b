// Fixture of the CRegistry2 tests: a sandbox key of the test's own and a
// wrapper object whose fields hold sentinels before every operation, so that
// a field written by mistake, or left alone by mistake, shows.
#pragma once

#include "CRegistry2.h"
#include "RegistrySandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace TestSupport {

constexpr DWORD kSentinel = 0xdeadbeef;
constexpr unsigned char kFill = 0xbd;
inline HKEY SentinelHandle()
{
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(kSentinel));
}

// The outcome fields of a wrapper object, printed in hex and decimal.
struct OutcomeFields {
    DWORD ValueType;
    DWORD ValueSize;
    LONG LastResult;

    static OutcomeFields Of(const CRegistry2& registry)
    {
        return {registry.ValueType, registry.ValueSize, registry.LastResult};
    }
    static OutcomeFields Untouched() { return {kSentinel, kSentinel, static_cast<LONG>(kSentinel)}; }

    friend bool operator==(const OutcomeFields& a, const OutcomeFields& b)
    {
        return a.ValueType == b.ValueType && a.ValueSize == b.ValueSize && a.LastResult == b.LastResult;
    }
    friend void PrintTo(const OutcomeFields& f, std::ostream* out)
    {
        *out << "{ValueType " << Hex(f.ValueType) << ", ValueSize " << f.ValueSize << " (" << Hex(f.ValueSize)
             << "), LastResult " << f.LastResult << " (" << Hex(static_cast<unsigned long>(f.LastResult)) << ")}";
    }
};

// Index of the first byte of ValueBuffer from `from` on that no longer holds
// the fill, or -1.
inline int FirstOverwritten(const CRegistry2& registry, std::size_t from)
{
    for (std::size_t i = from; i < sizeof registry.ValueBuffer; ++i)
        if (static_cast<unsigned char>(registry.ValueBuffer[i]) != kFill)
            return static_cast<int>(i);
    return -1;
}

class RegistryWrapperTest : public ::testing::Test {
protected:
    void SetUp() override { Preset(); }

    void Preset()
    {
        registry_.KeyHandle = SentinelHandle();
        registry_.ValueType = kSentinel;
        std::memset(registry_.ValueBuffer, kFill, sizeof registry_.ValueBuffer);
        registry_.ValueSize = kSentinel;
        registry_.LastResult = static_cast<LONG>(kSentinel);
    }

    HKEY Sandbox() const { return sandbox_.Handle(); }

    // The key that an operation put into KeyHandle was closed before it returned.
    void ExpectKeyClosed() const
    {
        EXPECT_NE(registry_.KeyHandle, SentinelHandle()) << "no key was opened";
        EXPECT_EQ(QueryKeyInfo(registry_.KeyHandle), ERROR_INVALID_HANDLE)
            << "KeyHandle " << registry_.KeyHandle << " is still open";
    }
    void ExpectOutcome(const OutcomeFields& expected) const
    {
        EXPECT_EQ(OutcomeFields::Of(registry_), expected);
    }
    void ExpectBufferUntouchedFrom(std::size_t from) const
    {
        const int at = FirstOverwritten(registry_, from);
        EXPECT_EQ(at, -1) << "ValueBuffer[" << at << "] = "
                          << Hex(at < 0 ? 0 : static_cast<unsigned char>(registry_.ValueBuffer[at]));
    }

    RegistrySandbox sandbox_;
    CRegistry2 registry_;
};

}  // namespace TestSupport
