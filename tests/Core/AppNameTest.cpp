/*
 * Checks which application names AppNameStaysInFolder accepts as a path below a folder and which
 * it refuses, with one table per answer.
 */
#include "AppName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using AdvancedEntrySilent::AppNameStaysInFolder;
using AdvancedEntrySilent::WideView;

std::string Printable(WideView name)
{
    std::string text;
    for (const wchar_t c : name)
        text += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    return text;
}

TEST(AppName, NamesThatStayInTheirFolder)
{
    // COM10, LPT0 and NULL.txt only resemble device names, and x.nul has one only after the dot,
    // where it does not count.
    for (const wchar_t* name : {L"App", L"Vendor\\App", L"My App", L"App.v2", L"a\\b\\c", L".hidden",
                                L"App-\u00e4\u8868", L"CONSOLE", L"COM10", L"LPT0", L"COM", L"NULL.txt",
                                L"x.nul", L"Con-App", L"..x", L"App..x"}) {
        SCOPED_TRACE(Printable(name));
        EXPECT_TRUE(AppNameStaysInFolder(name));
    }
}

TEST(AppName, NamesThatLeaveOrAreNotTakenAsWritten)
{
    // Device names are refused in either letter case, as a folder too (NUL\App), and with
    // extensions: in aux.tar.gz the part before the first dot decides.
    const wchar_t* const names[] = {
        L"",                            // the documents folder itself
        L"\\", L"\\App", L"App\\", L"Vendor\\\\App", L"\\\\server\\share",
        L".", L"..", L"..\\..\\..\\windows\\system32", L"Vendor\\..\\..\\x", L"Vendor\\.\\App",
        L"C:\\App", L"C:App", L"App:stream", L"\\\\?\\C:\\App",
        L"App.", L"App ", L"Vendor.\\App", L"Vendor \\App", L" ",
        L"CON", L"con", L"Nul", L"nul.txt", L"NUL .txt", L"aux.tar.gz", L"PRN", L"COM1", L"com9", L"LPT1",
        L"Lpt9.log", L"COM\u00b9", L"LPT\u00b2", L"Vendor\\NUL", L"NUL\\App",
        L"App<", L"App>", L"A\"pp", L"Vendor/App", L"A|pp", L"App?", L"App*", L"A\tpp", L"A\x01pp", L"A\x1fpp",
    };
    for (const wchar_t* name : names) {
        SCOPED_TRACE(Printable(name));
        EXPECT_FALSE(AppNameStaysInFolder(name));
    }
}

}  // namespace
