// codepage-probe: prints the ANSI code page of its own process, so that a
// test sees what a program it starts (as it starts the stand-in) runs under.
#include <windows.h>

#include <cstdio>

int main()
{
    std::printf("ACP %u\n", GetACP());
    return 0;
}
