#include "MaterialPath.h"

#include "CoreText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using AdvancedEntrySilent::LeadByteTest;
using AdvancedEntrySilent::Text;
using TestSupport::IfFound;

// The calls as std::string functions. Memory never runs out here, so a call
// that reports it fails the test.
std::string MaterialPath(const std::string& commandLine, LeadByteTest leadByte = nullptr)
{
    Text path;
    EXPECT_TRUE(AdvancedEntrySilent::MaterialPath(commandLine, path, leadByte));
    return TestSupport::AsString(path);
}

std::optional<std::string> MaterialPathOption(const std::string& commandLine, LeadByteTest leadByte = nullptr)
{
    Text value;
    const AdvancedEntrySilent::Found found = AdvancedEntrySilent::MaterialPathOption(commandLine, value, leadByte);
    return IfFound(found, value);
}

std::optional<std::string> RefusedPathOption(const std::string& commandLine, LeadByteTest leadByte = nullptr)
{
    const char* rule = nullptr;
    const AdvancedEntrySilent::Found found = AdvancedEntrySilent::RefusedPathOption(commandLine, rule, leadByte);
    return IfFound(found, rule);
}

std::optional<std::string> RefusedPathValue(const std::string& value)
{
    const char* rule = AdvancedEntrySilent::RefusedPathValue(value);
    return rule ? std::optional<std::string>(rule) : std::nullopt;
}

std::vector<std::string> CommandLineArguments(const std::string& commandLine)
{
    AdvancedEntrySilent::List<Text> arguments;
    EXPECT_TRUE(AdvancedEntrySilent::CommandLineArguments(commandLine, arguments));
    return TestSupport::AsStrings(arguments);
}

std::string UnquotedArgument(const std::string& argument, LeadByteTest leadByte = nullptr)
{
    Text text;
    EXPECT_TRUE(AdvancedEntrySilent::UnquotedArgument(argument, text, leadByte));
    return TestSupport::AsString(text);
}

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

// Launchers that build the command line from a list (PowerShell, .NET's
// ArgumentList, Python's list2cmdline, Rust, Go) quote an argument with a
// blank as a whole. Such an argument is read by Windows' backslash rules.
TEST(MaterialPath, ArgumentQuotedAsAWhole)
{
    struct Case {
        const char* commandLine;
        const char* materialPath;
    };
    const Case cases[] = {
        {R"(setup.exe "path=D:\Course Material")", R"(D:\Course Material)"},
        {R"(setup.exe "path=D:\Material")", R"(D:\Material)"},
        {R"(setup.exe "path=D:\a b\\")", R"(D:\a b\)"},              // 2n backslashes: n, and the quote closes
        {R"(setup.exe "path=D:\a b\\\\")", R"(D:\a b\\)"},
        {R"(setup.exe "path=D:\a\\b c")", R"(D:\a\\b c)"},           // not before a quote: kept
        {R"(setup.exe "path=D:\a\"b")", R"(D:\a"b)"},                // 2n+1: n and a literal quote
        {R"(setup.exe "path=D:\a\\\"b")", R"(D:\a\"b)"},
        // The cut is the one of every other form: a quote after a backslash
        // still closes the quoted run, so the blank after it ends the argument
        // (Windows would go on to the next quote).
        {R"(setup.exe "path=D:\a\"b c")", R"(D:\a"b)"},
        {R"(setup.exe "path="D:\M)", R"(D:\M)"},                     // every delimiting quote goes
        {R"(setup.exe "path"=D:\M)", R"(D:\M)"},
        {R"(setup.exe "path=D:\a b)", R"(D:\a b)"},                  // an open quote runs to the end
        {R"(setup.exe "path=D:\a*b")", R"(D:\a b)"},                 // '*' is a blank in every form
        {"setup.exe \"path=D:\\\xC4 b\"", "D:\\\xC4 b"},
        {R"(setup.exe "path=D:\One" "path=D:\Two")", R"(D:\Two)"},   // the last one wins, whatever its form
        {R"(setup.exe "path=D:\One" path=D:\Two)", R"(D:\Two)"},
        {R"(setup.exe path=D:\One "path=D:\Two")", R"(D:\Two)"},
        {R"(setup.exe path=D:\One "path=")", ""},                    // clears
        {R"(setup.exe path=D:\One "path=D:\a=b")", R"(D:\One)"},     // two "=": ignored
        {R"(setup.exe path=D:\One "Path=D:\x")", R"(D:\One)"},       // the key is lower case
        {R"(setup.exe path=D:\One "PATH=D:\x")", R"(D:\One)"},
        {R"(setup.exe path=D:\One "x path=D:\x")", R"(D:\One)"},     // another key
        {R"(setup.exe path=D:\One " path=D:\x")", R"(D:\One)"},
        {"setup.exe path=D:\\One \"path=D:\\a\tb\"", "D:\\One"},     // a control byte: ignored
        {R"("path=D:\First")", ""},                                  // the first argument is never examined
        {R"(setup.exe x"path=D:\x")", ""},                           // does not begin with a quote
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(MaterialPath(c.commandLine), c.materialPath);
    }
}

// Absent, cleared and set are three answers; every form that clears, clears.
TEST(MaterialPath, AbsentClearedOrSet)
{
    const std::optional<std::string> absent;
    const std::optional<std::string> cleared("");
    EXPECT_EQ(MaterialPathOption("setup.exe other=1 PATH=x"), absent);
    EXPECT_EQ(MaterialPathOption(R"(setup.exe "Path=x")"), absent);
    EXPECT_EQ(MaterialPathOption(R"(setup.exe path=D:\x path=)"), cleared);
    EXPECT_EQ(MaterialPathOption(R"(setup.exe path=D:\x "path=")"), cleared);
    EXPECT_EQ(MaterialPathOption(R"(setup.exe "path=""")"), cleared);
    EXPECT_EQ(MaterialPathOption(R"(setup.exe "path=a b")"), std::optional<std::string>("a b"));
}

TEST(MaterialPath, CutsArgumentsAndUnquotes)
{
    EXPECT_EQ(CommandLineArguments(""), std::vector<std::string>{""});
    EXPECT_EQ(CommandLineArguments("a \"b c\"\td*e  f"), (std::vector<std::string>{"a", "\"b c\"", "d e", "", "f"}));
    // A backslash does not keep a quote from closing the run when cutting.
    EXPECT_EQ(CommandLineArguments(R"(a "b\" c")"), (std::vector<std::string>{"a", R"("b\")", R"(c")"}));

    struct Case {
        const char* argument;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {R"("")", ""},
        {R"("a b")", "a b"},
        {R"("a\")", R"(a")"},
        {R"("a\\")", R"(a\)"},
        {R"("a\\\")", R"(a\")"},
        {R"("a\\\\")", R"(a\\)"},
        {R"("\a\\b\")", R"(\a\\b")"},
        {R"(\\)", R"(\\)"},  // backslashes at the end, no quote after them
        {R"("a""b")", "ab"}, // a doubled quote is two delimiters
        {"\"\xE4\x7F\"", "\xE4\x7F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(UnquotedArgument(c.argument), c.text);
    }
}

// Shift JIS (code page 932) lead bytes, as IsDBCSLeadByte gives them there.
bool ShiftJisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// In a DBCS code page the second byte of a character may be 0x5C, the
// backslash's value: read by characters, it never escapes a quote.
// 表 is 0x95 0x5C and 一覧 0x88 0xEA 0x97 0x97 in code page 932.
TEST(MaterialPath, QuotedArgumentIsReadByCharacters)
{
    const std::string table = "\x95\x5C";
    const std::string list = "\x88\xEA\x97\x97";
    struct Case {
        std::string argument;
        std::string text;
    };
    const Case cases[] = {
        {"\"D:\\My " + list + table + "\"", "D:\\My " + list + table},
        {"\"" + table + "\\\"", table + "\""},          // a real backslash after the pair still escapes
        {"\"" + table + "\\\\\"", table + "\\"},      // two real ones give one
        {"\"a\x95\"", "a\x95"},                       // a lead byte before a quote stands alone
        {"\"\x95\"b c\"", "\x95" "b c"},
        {"\"" + table + "\\x\"", table + "\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(UnquotedArgument(c.argument, ShiftJisLeadByte), c.text);
    }
    // Byte by byte, the trail byte escapes the closing quote.
    EXPECT_EQ(UnquotedArgument("\"" + table + "\""), "\x95\"");

    const std::string commandLine = "setup.exe \"path=D:\\My " + list + table + "\"";
    EXPECT_EQ(MaterialPath(commandLine, ShiftJisLeadByte), "D:\\My " + list + table);
    EXPECT_EQ(RefusedPathOption(commandLine, ShiftJisLeadByte), std::nullopt);
    // The plain form keeps its bytes, whatever the code page.
    EXPECT_EQ(MaterialPath("setup.exe path=D:\\" + table + "\"x", ShiftJisLeadByte), "D:\\" + table + "\"x");
    // A second quoted option after it is still an argument of its own.
    EXPECT_EQ(MaterialPath(commandLine + " \"path=E:\\" + table + "\"", ShiftJisLeadByte), "E:\\" + table);
}

TEST(MaterialPath, LongCommandLine)
{
    const std::string value(32767 - 20, 'x');
    EXPECT_EQ(MaterialPath("setup.exe path=" + value), value);
}

}  // namespace

namespace {

// Said when no argument sets the path: why the one meant as it was not taken.
TEST(MaterialPath, WhyAnArgumentMeantAsThePathOptionWasRefused)
{
    struct Case {
        const char* commandLine;
        std::optional<std::string> rule;
    };
    const std::string lowerCase = "the key is not lower case \"path\"";
    const std::string twoEquals = "more than one '='";
    const std::string control = "a control byte in the value";
    const std::string first = "the first argument (the installer's own path) is never read";
    const Case cases[] = {
        {"setup.exe", std::nullopt},
        {"setup.exe other=1 pathx=2 path", std::nullopt},  // not meant as the option
        {R"(setup.exe PATH=D:\M)", lowerCase},
        {R"(setup.exe "Path=D:\a b")", lowerCase},
        {R"(setup.exe path=D:\a=b)", twoEquals},
        {R"(setup.exe "path=D:\a=b c")", twoEquals},
        {"setup.exe \"path=D:\\a\tb\"", control},
        {R"(path=D:\M)", first},
        {R"("path=D:\a b")", first},
        {R"(setup.exe PATH=D:\M path=D:\a=b)", twoEquals},  // the last one meant counts
        {R"(setup.exe path=D:\a=b PATH=D:\M)", lowerCase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(MaterialPathOption(c.commandLine), std::nullopt);
        EXPECT_EQ(RefusedPathOption(c.commandLine), c.rule);
    }
}

}  // namespace

namespace {

// Once an argument sets the option, none is said to be refused.
TEST(MaterialPath, NothingRefusedOnceTheOptionIsSet)
{
    for (const char* commandLine : {R"(setup.exe path=D:\a path=D:\a=b)", R"(setup.exe PATH=x "path=D:\a b")",
                                    R"(path=x setup.exe path=)"}) {
        SCOPED_TRACE(commandLine);
        EXPECT_TRUE(MaterialPathOption(commandLine));
        EXPECT_EQ(RefusedPathOption(commandLine), std::nullopt);
    }
}

}  // namespace

namespace {

// A value given alone (an installer's property) breaks only the rule that a
// value inside a command line can break: a control byte. It says so in the
// same words as the command line's refusal.
TEST(MaterialPath, WhyAValueGivenAloneIsNoPath)
{
    for (const char* value : {"D:\\a\tb", "\x01", "D:\\a\nb", "\x1f"}) {
        SCOPED_TRACE(value);
        const std::optional<std::string> rule = RefusedPathValue(value);
        EXPECT_EQ(rule, std::optional<std::string>("a control byte in the value"));
        EXPECT_EQ(rule, RefusedPathOption("setup.exe \"path=" + std::string(value) + "\""));
    }
    for (const char* value : {"", "D:\\Course Material", "\"D:\\q\"", "D:\\a=b", "PATH=x", "D:\\\x7f\xe9"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(RefusedPathValue(value), std::nullopt);
    }
}

}  // namespace
