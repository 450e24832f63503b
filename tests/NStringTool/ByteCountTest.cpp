// The byte count of Shorten, First and Last against lengths of 2 GiB and
// more, where a negative count read as unsigned can pass for a length.
#include "ByteCount.h"
#include "NStringTool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using NStringTool::detail::CountFits;

TEST(ByteCount, NegativeCountFitsNoLength)
{
    struct Case {
        int count;
        std::size_t length;
        bool fits;
    };
    const Case cases[] = {
        {0, 0, true},
        {3, 3, true},
        {4, 3, false},
        {INT_MAX, INT_MAX, true},
        {INT_MAX, INT_MAX - 1u, false},
        {-1, 0, false},
        {-1, 0xFFFFFFFFu, false},  // -1 read as unsigned 32-bit
        {INT_MIN, 0x80000000u, false},
        {-1, SIZE_MAX, false},
        {INT_MIN, SIZE_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", length " + std::to_string(c.length));
        EXPECT_EQ(CountFits(c.count, c.length), c.fits);
    }
#if SIZE_MAX > 0xFFFFFFFFu
    EXPECT_FALSE(CountFits(-1, std::size_t{1} << 32));
    EXPECT_FALSE(CountFits(-1, std::size_t{5000000000u}));
    EXPECT_TRUE(CountFits(INT_MAX, std::size_t{5000000000u}));
#endif
}

#if SIZE_MAX > 0xFFFFFFFFu

// The memory this process could still take, from /proc/meminfo; 0 where it
// cannot be read.
std::uint64_t AvailableBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:")
            return kib * 1024;
    return 0;
}

// The real tools on a text of 2 GiB and one byte, where INT_MIN read as
// unsigned 32-bit (2 GiB) would pass for a length within the text. The text
// and one copy of it (what Shorten rightly returns) must fit in memory, so
// the test runs only where they do.
TEST(ByteCount, NegativeCountOnATextOfMoreThan2GiB)
{
    const std::size_t length = (std::size_t{1} << 31) + 1;
    const std::uint64_t needed = 2 * std::uint64_t{length} + (std::uint64_t{2} << 30);
    if (AvailableBytes() < needed)
        GTEST_SKIP() << "needs " << (needed >> 30) << " GiB of free memory, has " << (AvailableBytes() >> 30);
    std::string text(length, 'a');
    text.back() = 'z';

    EXPECT_THROW(NStringTool::First(text, INT_MIN), std::out_of_range);
    EXPECT_THROW(NStringTool::Last(text, INT_MIN), std::out_of_range);
    {
        const std::string shortened = NStringTool::Shorten(text, "~", INT_MIN);
        EXPECT_EQ(shortened.size(), text.size());
        EXPECT_EQ(shortened.back(), 'z') << "the text was cut, not copied";
    }
    // A count that fits still cuts where it says.
    EXPECT_EQ(NStringTool::Last(text, 2), "az");
    EXPECT_EQ(NStringTool::Shorten(text, "~", 2), "aa~");
    EXPECT_THROW(NStringTool::First(text, -1), std::out_of_range);
}

#endif

}  // namespace
