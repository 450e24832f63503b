// Uses the installed libraries through their installed headers: the string
// tools everywhere, the registry wrapper on Windows (a key of its own below
// HKEY_CURRENT_USER, removed again; 32-bit only), the reader (Windows, x86
// and x64). Prints what failed; exit code 0 when everything gave what it
// should.
#include <NStringTool.h>
#ifdef _WIN32
#include <AdvancedEntrySilentReader.hpp>
#if !defined(_WIN64)
#include <CRegistry2.h>
#endif
#endif

#include <cstdio>
#include <string>
#include <vector>

namespace {

int g_failures = 0;

void Expect(bool condition, const char* what)
{
    if (!condition) {
        std::printf("FAILED: %s\n", what);
        ++g_failures;
    }
}

}  // namespace

int main()
{
    std::vector<std::string> pieces;
    const int count = NStringTool::Split("setup.exe path=\"D:\\Course Material\" x=1", &pieces, ' ', '"');
    Expect(count == 3 && pieces.size() == 3 && pieces[1] == "path=\"D:\\Course Material\"", "quote-aware Split");
    Expect(NStringTool::Trim("  text \t", " \t") == "text", "Trim");

#if defined(_WIN32) && !defined(_WIN64)
    const char* const parent = "Software\\AdvancedEntrySilentTests";
    const char* const path = "Software\\AdvancedEntrySilentTests\\PackageConsumer";
    CRegistry2 registry;
    Expect(registry.CreatePath(HKEY_CURRENT_USER, path), "CRegistry2::CreatePath");
    registry.SetKeyValue(HKEY_CURRENT_USER, path, "Value", "written");
    const char* read = registry.GetKeyValue(HKEY_CURRENT_USER, path, "Value");
    Expect(read && std::string(read) == "written" && registry.ValueType == REG_SZ, "CRegistry2 value round trip");
    Expect(registry.DeleteKey(HKEY_CURRENT_USER, parent, "PackageConsumer") == ERROR_SUCCESS, "CRegistry2::DeleteKey");
    // The parent too, unless other keys are below it.
    registry.DeleteKey(HKEY_CURRENT_USER, "Software", "AdvancedEntrySilentTests");
#endif

#ifdef _WIN32
    // The reader's parsing through the DLL, and a name the plug-in refuses.
    const char file[] = "CLIENTMODE\t1\r\nMATERIALPATH\t\"D:\\Course Material\"\r\n";
    wchar_t value[64];
    size_t size = 64;
    Expect(AesrIndexValue(file, sizeof file - 1, AESR_MATERIALPATH, AESR_PATH, value, &size) == AESR_OK &&
               std::wstring(value) == L"D:\\Course Material",
           "AesrIndexValue");
    const AdvancedEntrySilent::Reader::Result<std::wstring> refused =
        AdvancedEntrySilent::Reader::DataFolderOf(L"..\\Windows");
    Expect(!refused && refused.GetError() == AdvancedEntrySilent::Reader::Error::NameRefused, "DataFolderOf");
#endif

    if (g_failures == 0)
        std::printf("consumer: ok\n");
    return g_failures == 0 ? 0 : 1;
}
