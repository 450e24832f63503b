// Random identifiers from the runtime's rand(), seeded once with the clock.
#include "RandomId.h"

#include <cstdlib>
#include <ctime>

namespace RandomId {
namespace {

// 37 characters: index 36 is a second '0', reached only by the draw 32767.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890";

}  // namespace

double UnitFromDraw(int r)
{
    return r / 32767.0;
}

char CharacterFor(double unit)
{
    return kAlphabet[static_cast<int>(unit * 36.0)];
}

void WriteIdentifier(char* buffer, double (*draw)())
{
    for (int group = 0; group < 3; ++group) {
        char* const at = buffer + 5 * group;
        for (int i = 0; i < 4; ++i)
            at[i] = CharacterFor(draw());
        at[4] = group < 2 ? '-' : '\0';
    }
}

}  // namespace RandomId

double rand_get01()
{
    static bool RandInit = false;
    if (!RandInit) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        RandInit = true;
    }
    return RandomId::UnitFromDraw(std::rand());
}

const char* GetUUID()
{
    static char uuid[15];
    RandomId::WriteIdentifier(uuid, rand_get01);
    return uuid;
}
