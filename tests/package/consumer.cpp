// Uses the installed libraries through their installed headers: the string
// tools everywhere, the registry wrapper on Windows (a key of its own below
// HKEY_CURRENT_USER, removed again). Prints what failed; exit code 0 when
// everything gave what it should.
#include <NStringTool.h>
#ifdef _WIN32
#include <CRegistry2.h>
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

#ifdef _WIN32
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

    if (g_failures == 0)
        std::printf("consumer: ok\n");
    return g_failures == 0 ? 0 : 1;
}
