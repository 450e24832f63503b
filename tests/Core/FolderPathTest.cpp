#include "FolderPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using AdvancedEntrySilent::WideText;
using AdvancedEntrySilent::WideView;

// The calls as functions of their result; memory never runs out here.
WideText JoinPath(WideView folder, WideView name)
{
    WideText joined;
    EXPECT_TRUE(AdvancedEntrySilent::JoinPath(folder, name, joined));
    return joined;
}

WideText ExtendedPath(WideView path)
{
    WideText extended;
    EXPECT_TRUE(AdvancedEntrySilent::ExtendedPath(path, extended));
    return extended;
}

std::string Printable(WideView text)
{
    std::string printable;
    for (const wchar_t c : text)
        printable += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    return printable;
}

TEST(FolderPath, JoinPathAddsOneBackslashUnlessTheFolderEndsInOne)
{
    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;
    };
    // An empty part still gets its separator: "C:\Docs" with "" gives "C:\Docs\", and "" with
    // "App" gives "\App".
    const Case cases[] = {
        {L"C:\\Docs", L"App", L"C:\\Docs\\App"},
        {L"C:\\Docs", L"Vendor\\App", L"C:\\Docs\\Vendor\\App"},
        {L"Q:\\", L"App", L"Q:\\App"},
        {L"\\\\server\\share", L"App", L"\\\\server\\share\\App"},
        {L"\\\\?\\C:\\Docs", L"index.dat", L"\\\\?\\C:\\Docs\\index.dat"},
        {L"C:\\Docs", L"", L"C:\\Docs\\"},
        {L"", L"App", L"\\App"},
        {L"C:\\Docs\\\\", L"App", L"C:\\Docs\\\\App"},  // not cleaned: only one backslash is looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Printable(c.folder) + " + " + Printable(c.name));
        EXPECT_EQ(Printable(JoinPath(c.folder, c.name)), Printable(c.joined));
    }
}

TEST(FolderPath, ExtendedPathForDrivesUncAndPathsAlreadyExtended)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* extended;
    };
    // For a UNC path the prefix replaces the two leading backslashes: "\\server" becomes
    // "\\?\UNC\server". A path already extended comes back as it was, so no second prefix is
    // added.
    const Case cases[] = {
        {L"C:\\users\\Public\\Documents", L"\\\\?\\C:\\users\\Public\\Documents"},
        {L"Q:\\", L"\\\\?\\Q:\\"},
        {L"\\\\server\\share\\Docs", L"\\\\?\\UNC\\server\\share\\Docs"},
        {L"\\\\?\\C:\\Docs", L"\\\\?\\C:\\Docs"},
        {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Printable(c.path));
        EXPECT_EQ(Printable(ExtendedPath(c.path)), Printable(c.extended));
    }
}

TEST(FolderPath, JoinedThenExtendedGivesTheFilePathThePluginOpens)
{
    // The prefix goes on last, when folder, name and file are already joined.
    EXPECT_EQ(Printable(ExtendedPath(JoinPath(JoinPath(L"C:\\users\\Public\\Documents", L"App"), L"index.dat"))),
              Printable(L"\\\\?\\C:\\users\\Public\\Documents\\App\\index.dat"));
    EXPECT_EQ(Printable(ExtendedPath(JoinPath(L"\\\\nas\\docs", L"App"))), Printable(L"\\\\?\\UNC\\nas\\docs\\App"));
}

}  // namespace
