#include "MaterialPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SilentConfiguration::MaterialPath;

TEST(MaterialPath, FindsThePathOption)
{
    struct Case {
        const char* commandLine;
        const char* materialPath;
    };
    const Case cases[] = {
        {R"("C:\Setup\setup.exe" path="D:\Course Material" other=2)", R"("D:\Course Material")"},
        {"", ""},
        {"setup.exe", ""},
        {R"(path=D:\Material)", ""},                              // the first argument is never examined
        {R"(setup.exe path=D:\One path=D:\Two)", R"(D:\Two)"},    // the last one wins
        {R"(setup.exe path=D:\One path=)", ""},                   // an empty value clears it
        {R"(setup.exe path=D:\One path=D:\a=b)", R"(D:\One)"},    // two "=": ignored
        {R"(setup.exe PATH=D:\M Path=D:\N)", ""},                 // letter case counts
        {R"(setup.exe path=D:\My Material)", R"(D:\My)"},
        {R"(setup.exe "path=D:\Material")", ""},                  // key is ["path]
        {R"(setup.exe  path=D:\M   x)", R"(D:\M)"},               // empty arguments are ignored
        {R"(setup.exe path="D:\My Material)", R"("D:\My Material)"},
        {R"(setup.exe path="D:\My Material other=2)", ""},
        {R"(setup.exe path=D:\A*B)", R"(D:\A B)"},
        {"setup.exe path", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(MaterialPath(c.commandLine), c.materialPath);
    }
}

// Windows cuts a command line at TABs as at blanks; a value with a control
// byte cannot be a Windows path and would add lines to index.dat.
TEST(MaterialPath, TabsSeparateAndControlBytesAreRefused)
{
    struct Case {
        const char* commandLine;
        const char* materialPath;
    };
    const Case cases[] = {
        {"setup.exe\tpath=D:\\M", "D:\\M"},
        {"setup.exe path=D:\\A\tB", "D:\\A"},                 // B is an argument of its own
        {"setup.exe\t\tpath=D:\\M\tx=1", "D:\\M"},
        {"setup.exe path=\"D:\\A\tB\"", ""},                  // a quoted TAB stays, and is refused
        {"setup.exe path=D:\\One path=\"D:\\A\tB\"", "D:\\One"},
        {"setup.exe path=D:\\One path=D:\\A\nMATERIALPATH\tC:\\Evil", "D:\\One"},
        {"setup.exe path=D:\\A\rB", ""},
        {"setup.exe path=D:\\A\x01", ""},
        {"setup.exe path=D:\\A\x1f", ""},
        {"setup.exe path=D:\\A\x7f\xe4", "D:\\A\x7f\xe4"},      // DEL and 8-bit bytes are text
        {"setup.exe path=*D:\\A*", " D:\\A "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(MaterialPath(c.commandLine), c.materialPath);
    }
}

TEST(MaterialPath, LongCommandLine)
{
    const std::string value(32767 - 20, 'x');
    EXPECT_EQ(MaterialPath("setup.exe path=" + value), value);
}

}  // namespace
