// reader-example APPNAME: what an installed application needs from the
// plug-in, read with AdvancedEntrySilentReader.dll (32-bit or 64-bit alike).
// Build it with the release's Reader folder: with CMake (CMakeLists.txt
// beside this file, find_package(AdvancedEntrySilent)), or by hand, e.g. for
// 64-bit:
//   x86_64-w64-mingw32-g++ -std=c++17 -municode -static -I Reader/include main.cpp
//       Reader/lib/x64/libAdvancedEntrySilentReader.dll.a -o reader-example.exe
//   cl /std:c++17 /EHsc /I Reader\include main.cpp Reader\lib\x64\AdvancedEntrySilentReader.lib
// and put Reader/lib/x64/AdvancedEntrySilentReader.dll beside it.
#include <AdvancedEntrySilentReader.hpp>

#include <cstdio>
#include <string>

namespace Reader = AdvancedEntrySilent::Reader;

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: reader-example APPNAME\n");
        return 2;
    }
    const std::wstring app = argv[1];

    // Where the plug-in's EntryPoint0 registered the shared data location.
    const Reader::Result<std::wstring> registered = Reader::RegisteredDataFolder();
    if (registered)
        std::wprintf(L"registered data folder: %ls\n", registered.Value().c_str());
    else
        std::printf("registered data folder: none (%s)\n", Reader::ErrorText(registered.GetError()));

    // This application's data folder and index.dat, by the plug-in's rules.
    const Reader::Result<std::wstring> file = Reader::IndexFilePathOf(app);
    if (!file) {
        std::printf("index.dat: %s\n", Reader::ErrorText(file.GetError()));
        return 1;
    }
    std::wprintf(L"index.dat: %ls\n", file.Value().c_str());

    // Read once, whole: the values come from one version of the file.
    const Reader::Result<Reader::IndexFile> index = Reader::ReadIndexFile(file.Value());
    if (!index) {
        // Not found: a normal installation (no path= option) writes no file.
        std::printf("settings: %s\n", Reader::ErrorText(index.GetError()));
        return index.GetError() == Reader::Error::NotFound ? 0 : 1;
    }
    const Reader::IndexFile& settings = index.Value();
    std::printf("client mode: %s\n", settings.ClientMode ? settings.ClientMode->Raw.c_str() : "(no line)");
    if (settings.MaterialPath && settings.MaterialPath->IsText)
        std::wprintf(L"material path: %ls\n", settings.MaterialPath->Path.c_str());
    else
        std::printf("material path: %s\n", settings.MaterialPath ? "(not text of this code page)" : "(no line)");
    return 0;
}
