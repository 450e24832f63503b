// index.dat's bytes read as an application reads them: the known lines, the
// refusals, the value as a path.
#include "ConfigFile.h"

#include "CoreText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using AdvancedEntrySilent::IndexFileError;
using AdvancedEntrySilent::IndexFileValues;
using AdvancedEntrySilent::kMaxIndexFileBytes;
using AdvancedEntrySilent::ParseIndexFile;
using AdvancedEntrySilent::WithoutSurroundingQuotes;
using TestSupport::AsOptional;

// One input and all that the parser must report for it. For the two values, nullopt means that no
// line gave the value, while an empty string means that the line was there with nothing behind its
// TAB.
struct ParseCase {
    const char* what;
    std::string bytes;
    IndexFileError error;
    std::optional<std::string> clientMode;
    std::optional<std::string> materialPath;
};

TEST(ReaderIndexFile, ReadsTheKnownLinesAndRefusesTornFiles)
{
    const std::string written = "CLIENTMODE\t1\r\nMATERIALPATH\t\"D:\\My Material\"\r\n";
    const ParseCase cases[] = {
        {"as the plug-in writes it", written, IndexFileError::None, "1", "\"D:\\My Material\""},
        {"a TAB inside the value", "MATERIALPATH\tD:\\a\tb\r\n", IndexFileError::None, std::nullopt, "D:\\a\tb"},
        {"an empty value", "CLIENTMODE\t\r\n", IndexFileError::None, "", std::nullopt},
        {"lines of other keys, without a TAB, empty, and of another letter case",
         "X\t1\r\nCLIENTMODE\r\n\r\nclientmode\t2\r\nMATERIALPATH\tD:\\M\r\n", IndexFileError::None, std::nullopt,
         "D:\\M"},
        {"the later of two lines wins", "MATERIALPATH\tD:\\A\r\nMATERIALPATH\tD:\\B\r\n", IndexFileError::None,
         std::nullopt, "D:\\B"},
        {"a lone LF or CR belongs to its line", "CLIENTMODE\t1\nMATERIALPATH\tD:\\M\r\r\n", IndexFileError::None,
         "1\nMATERIALPATH\tD:\\M\r", std::nullopt},
        {"bytes outside ASCII pass unchanged", "MATERIALPATH\tD:\\\x8b\xb3\x8d\xde\r\n", IndexFileError::None,
         std::nullopt, "D:\\\x8b\xb3\x8d\xde"},
        {"a NUL inside a value", std::string("MATERIALPATH\tD:\\\0x\r\n", 20), IndexFileError::None, std::nullopt,
         std::string("D:\\\0x", 5)},
        {"no known line", "OTHER\tx\r\n", IndexFileError::None, std::nullopt, std::nullopt},
        {"the empty file", "", IndexFileError::NoLineEnd, std::nullopt, std::nullopt},
        {"cut inside the last line", written.substr(0, written.size() - 5), IndexFileError::NoLineEnd,
         std::nullopt, std::nullopt},
        {"cut between CR and LF", written.substr(0, written.size() - 1), IndexFileError::NoLineEnd, std::nullopt,
         std::nullopt},
        {"LF line ends only", "CLIENTMODE\t1\nMATERIALPATH\tD:\\M\n", IndexFileError::NoLineEnd, std::nullopt,
         std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        IndexFileValues values;
        values.ClientMode = "sentinel";
        EXPECT_EQ(ParseIndexFile(c.bytes, values), c.error);
        EXPECT_EQ(AsOptional(values.ClientMode), c.clientMode);
        EXPECT_EQ(AsOptional(values.MaterialPath), c.materialPath);
    }
}

TEST(ReaderIndexFile, SixtyFourKiBIsTheLimit)
{
    const std::string head = "MATERIALPATH\t";
    // The head takes 13 bytes and the line end 2, which leaves 65521 for the value and brings the
    // total to exactly 65536.
    std::string atLimit = head + std::string(kMaxIndexFileBytes - head.size() - 2, 'a') + "\r\n";
    ASSERT_EQ(atLimit.size(), 65536u);
    IndexFileValues values;
    EXPECT_EQ(ParseIndexFile(atLimit, values), IndexFileError::None);
    ASSERT_TRUE(values.MaterialPath);
    EXPECT_EQ(values.MaterialPath->size(), kMaxIndexFileBytes - head.size() - 2);

    // One more byte makes 65537. The object still holds the path from the parse above, so the
    // check below shows that the refusal clears it.
    const std::string over = "X" + atLimit;
    EXPECT_EQ(ParseIndexFile(over, values), IndexFileError::TooLarge);
    EXPECT_FALSE(values.MaterialPath);
}

// What the writers write is what the reader takes, up to the largest file.
TEST(ReaderIndexFile, ReadsBackWhatTheWritersWrite)
{
    const std::size_t longest = kMaxIndexFileBytes - AdvancedEntrySilent::ConfigFileSize(0);
    for (const std::string& path : {std::string("D:\\Material"), std::string("\"D:\\My Material\"\tb\r"),
                                    std::string(), std::string(longest, 'a')}) {
        SCOPED_TRACE(path.substr(0, 40));
        AdvancedEntrySilent::Text bytes;
        ASSERT_TRUE(AdvancedEntrySilent::ConfigFileBytes(path, bytes));
        EXPECT_EQ(bytes.size(), AdvancedEntrySilent::ConfigFileSize(path.size()));
        IndexFileValues values;
        ASSERT_EQ(ParseIndexFile(bytes, values), IndexFileError::None);
        EXPECT_EQ(AsOptional(values.ClientMode), std::optional<std::string>("1"));
        EXPECT_EQ(AsOptional(values.MaterialPath), std::optional<std::string>(path));
    }
}

TEST(ReaderIndexFile, OnePairOfSurroundingQuotesIsRemoved)
{
    // Both ends must be quotes and must be two different bytes, so a single quote stays as it is.
    // Only the outer pair goes, and a blank outside the quotes keeps them from being the ends.
    const struct {
        const char* value;
        const char* path;
    } cases[] = {
        {"\"D:\\My Material\"", "D:\\My Material"},
        {"\"\"D:\\x\"\"", "\"D:\\x\""},
        {"\"\"", ""},
        {"\"", "\""},
        {"\"D:\\x", "\"D:\\x"},
        {"D:\\x\"", "D:\\x\""},
        {"D:\\\"a\"", "D:\\\"a\""},
        {"", ""},
        {" \"D:\\x\" ", " \"D:\\x\" "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(WithoutSurroundingQuotes(c.value), c.path);
    }
}

}  // namespace
