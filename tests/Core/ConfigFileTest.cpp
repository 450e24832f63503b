/*
 * Pins the exact bytes ConfigFileBytes returns: key, TAB, value and CR LF, with quotes and the
 * byte 0xC4 passed through unchanged.
 */
#include "ConfigFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigFile, TwoLinesEndedByCrLfWithTheValueByteForByte)
{
    using AdvancedEntrySilent::ConfigFileBytes;
    EXPECT_EQ(ConfigFileBytes("\"D:\\Course Material\""),
              "CLIENTMODE\t1\r\nMATERIALPATH\t\"D:\\Course Material\"\r\n");
    EXPECT_EQ(ConfigFileBytes(std::string("D:\\\xC4rger")), "CLIENTMODE\t1\r\nMATERIALPATH\tD:\\\xC4rger\r\n");
}

}  // namespace
