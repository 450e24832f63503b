// reader-out-of-memory APPNAME: the reader of this program's architecture
// (AdvancedEntrySilentReader.dll beside it) run with its allocations failing
// from the Nth on (ReaderOutOfMemory.h), for APPNAME, whose data folder and
// DataFolder value the caller prepared. Prints the failures and exits with 1
// when there is one. OutOfMemoryTest runs the x64 build in a 64-bit prefix.
#include "ReaderOutOfMemory.h"

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: reader-out-of-memory APPNAME\n");
        return 2;
    }
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dll(self, length);
    dll = dll.substr(0, dll.find_last_of('\\') + 1) + "AdvancedEntrySilentReader.dll";
    const std::string name = argv[1];
    std::printf("%s (%d-bit)\n", dll.c_str(), static_cast<int>(sizeof(void*) * 8));
    const std::string failures =
        TestSupport::ReaderOutOfMemoryFailures(dll, std::wstring(name.begin(), name.end()), stdout);
    std::printf("%s", failures.empty() ? "every run as expected\n" : failures.c_str());
    return failures.empty() ? 0 : 1;
}
