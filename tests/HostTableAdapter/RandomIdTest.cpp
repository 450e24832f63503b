#include "RandomId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890";

// The character a draw r must give: the integer part of 36 * r / 32767,
// computed without floating point.
char ExpectedCharacter(int r)
{
    return kAlphabet[36 * r / 32767];
}

void ExpectWellFormed(const std::string& id)
{
    ASSERT_EQ(id.size(), 14u) << id;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 4 || i == 9)
            EXPECT_EQ(c, '-') << id << " at " << i;
        else
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << id << " at " << i;
    }
}

// The first draws of the process, taken before any test runs, with the
// calendar time around them: the first draw seeds rand() with that time.
struct FirstDraws {
    std::time_t before = 0, after = 0;
    double values[2] = {};
};
FirstDraws firstDraws;

class FirstDrawsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        firstDraws.before = std::time(nullptr);
        firstDraws.values[0] = rand_get01();
        firstDraws.values[1] = rand_get01();
        firstDraws.after = std::time(nullptr);
    }
};
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new FirstDrawsEnvironment);

// The draw r that a value of rand_get01 stands for. (Comparing the doubles
// themselves would trip over the x87's extended precision on i686.)
long DrawOf(double value)
{
    return std::lround(value * 32767.0);
}

TEST(RandGet01, FirstDrawSeedsTheGeneratorWithTheCalendarTime)
{
    bool matched = false;
    for (std::time_t t = firstDraws.before; t <= firstDraws.after && !matched; ++t) {
        std::srand(static_cast<unsigned>(t));
        const int r0 = std::rand();
        const int r1 = std::rand();
        matched = DrawOf(firstDraws.values[0]) == r0 && DrawOf(firstDraws.values[1]) == r1;
    }
    EXPECT_TRUE(matched) << "values " << firstDraws.values[0] << " " << firstDraws.values[1]
                         << ", time " << firstDraws.before << " to " << firstDraws.after;
}

TEST(RandGet01, FollowsTheRuntimeGeneratorWithoutSeedingAgain)
{
    std::srand(12345);
    std::vector<int> draws;
    for (int i = 0; i < 50; ++i)
        draws.push_back(std::rand());
    std::srand(12345);
    for (const int r : draws) {
        const double value = rand_get01();
        EXPECT_EQ(value, r / 32767.0) << "r " << r;
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
    }
}

TEST(GetUUID, IdentifiersAreThreeGroupsOfFourCapitalsAndDigits)
{
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = GetUUID();
        ExpectWellFormed(id);
        if (HasFatalFailure())
            return;
        seen.insert(id);
    }
    // Twelve draws per identifier from a running generator: no repeats here.
    EXPECT_EQ(seen.size(), 2000u);
}

TEST(GetUUID, EveryCallOverwritesTheSameBuffer)
{
    const char* const first = GetUUID();
    const std::string firstText = first;
    const char* const second = GetUUID();
    EXPECT_EQ(first, second);
    EXPECT_NE(std::string(second), firstText);
    ExpectWellFormed(second);
}

TEST(GetUUID, DrawsTwelveCharactersFromTheRuntimeGenerator)
{
    std::srand(777);
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        if (i == 4 || i == 8)
            expected += '-';
        expected += ExpectedCharacter(std::rand());
    }
    std::srand(777);
    EXPECT_EQ(std::string(GetUUID()), expected);
}

TEST(RandomIdSeam, DrawsMapToTheAlphabet)
{
    struct Case {
        int r;
        char expected;
    };
    const Case cases[] = {
        {0, 'A'}, {910, 'A'}, {911, 'B'}, {23665, 'Z'}, {23666, '0'}, {32766, '9'}, {32767, '0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(RandomId::CharacterFor(RandomId::UnitFromDraw(c.r)), c.expected);
    }
    // Every draw lands on the index that integer arithmetic gives.
    for (int r = 0; r <= 32767; ++r) {
        ASSERT_EQ(RandomId::CharacterFor(RandomId::UnitFromDraw(r)), ExpectedCharacter(r)) << "r " << r;
    }
}

// Hands out the values of chosen draws, in order.
std::vector<int> scriptedDraws;
std::size_t nextDraw = 0;
double ScriptedDraw()
{
    return RandomId::UnitFromDraw(scriptedDraws.at(nextDraw++));
}

TEST(RandomIdSeam, IdentifierTakesOneDrawPerCharacterLeftToRight)
{
    scriptedDraws = {0, 32766, 32767, 911, 23665, 23666, 0, 0, 32767, 32767, 32766, 1};
    nextDraw = 0;
    char buffer[20];
    std::memset(buffer, 0xbd, sizeof buffer);
    RandomId::WriteIdentifier(buffer, ScriptedDraw);
    EXPECT_EQ(nextDraw, 12u);
    EXPECT_EQ(std::string(buffer, 15), std::string("A90B-Z0AA-009A\0", 15));
    for (std::size_t i = 15; i < sizeof buffer; ++i)
        EXPECT_EQ(static_cast<unsigned char>(buffer[i]), 0xbd) << "byte " << i << " written";
}

}  // namespace
