/*
 * Checks the exact bytes built for the config file from a material path, quotes included.
 */
#include "ConfigFile.h"

#include "CoreText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ConfigFileBytes(const std::string& materialPath)
{
    AdvancedEntrySilent::Text bytes;
    EXPECT_TRUE(AdvancedEntrySilent::ConfigFileBytes(materialPath, bytes));
    return TestSupport::AsString(bytes);
}

TEST(ConfigFile, TwoLinesEndedByCrLfWithTheValueByteForByte)
{
    EXPECT_EQ(ConfigFileBytes("\"D:\\Course Material\""),
              "CLIENTMODE\t1\r\nMATERIALPATH\t\"D:\\Course Material\"\r\n");
    // The byte 0xC4 followed by r is not valid UTF-8, so the path must pass through without
    // re-encoding.
    EXPECT_EQ(ConfigFileBytes(std::string("D:\\\xC4rger")), "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\\xC4rger\r\n");
}

}  // namespace
