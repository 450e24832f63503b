// reader-probe APPNAME: what the reader library gives for the application,
// one line per item, for the round-trip tests to compare between the 32-bit
// and the 64-bit library. Each line is "NAME ok HEX" (UTF-16 code units as
// four hex digits each, raw bytes as two) or "NAME error N". The last line,
// "unflagged found|not-found", says whether DataFolder is found when the key
// is opened without KEY_WOW64_32KEY, as a program would that forgets it.
#include "AdvancedEntrySilentReader.hpp"
#include "ProbeHex.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

namespace Reader = AdvancedEntrySilent::Reader;

template <class T>
void Line(const char* name, const Reader::Result<T>& result)
{
    if (result)
        std::printf("%s ok %s\n", name, Hex(result.Value()).c_str());
    else
        std::printf("%s error %d\n", name, static_cast<int>(result.GetError()));
}

void Values(const char* name, const std::optional<Reader::Value>& value)
{
    const std::string prefix(name);
    if (!value) {
        std::printf("%s missing\n", name);
        return;
    }
    std::printf("%s.raw ok %s\n", name, Hex(value->Raw).c_str());
    if (!value->IsText) {
        std::printf("%s not-text\n", name);
        return;
    }
    std::printf("%s.text ok %s\n", name, Hex(value->Text).c_str());
    std::printf("%s.path ok %s\n", name, Hex(value->Path).c_str());
}

bool FoundWithoutViewFlag()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Varnholt\\Quenby", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const bool found = RegQueryValueExW(key, L"DataFolder", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: reader-probe APPNAME\n");
        return 2;
    }
    const std::wstring app = argv[1];
    std::printf("bits %u\n", static_cast<unsigned>(sizeof(void*) * 8));
    Line("registered", Reader::RegisteredDataFolder());
    Line("folder", Reader::DataFolderOf(app));
    const Reader::Result<std::wstring> path = Reader::IndexFilePathOf(app);
    Line("file", path);
    if (path) {
        const Reader::Result<Reader::IndexFile> file = Reader::ReadIndexFile(path.Value());
        if (file) {
            Values("clientmode", file.Value().ClientMode);
            Values("materialpath", file.Value().MaterialPath);
        } else {
            std::printf("read error %d\n", static_cast<int>(file.GetError()));
        }
    }
    std::printf("unflagged %s\n", FoundWithoutViewFlag() ? "found" : "not-found");
    return 0;
}
