// The real plug-in writes through the installer stand-in (AdvancedEntry and
// EntryPoint0), and the 32-bit reader-probe (and, in a 64-bit prefix, the
// 64-bit one) reads: both must give exactly what was written, in every form.
// One table of material paths; rows for a code page run where the process's
// ANSI code page is that one (ctest runs the program once per locale).
#include "ProbeHex.h"
#include "RealVarnholtKey.h"
#include "Files.h"
#include "RegistrySandbox.h"
#include "RunProgram.h"
#include "StandInReport.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// `wide` in the ANSI code page; fails the test when it has no exact spelling.
std::string Ansi(const std::wstring& wide)
{
    // WideCharToMultiByte rejects a source length of zero, so an empty text would fail the
    // expectation below instead of giving an empty string.
    if (wide.empty())
        return "";
    BOOL lost = FALSE;
    // Two bytes per UTF-16 unit is enough for code pages 1252 (one byte a character) and 932 (at
    // most two). A buffer that is too small makes the conversion return 0.
    std::string ansi(wide.size() * 2, '\0');
    // Without WC_NO_BEST_FIT_CHARS a character the code page lacks could turn into a lookalike and
    // leave `lost` unset. The length is passed explicitly, so no terminator is counted in the
    // result.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                           &ansi[0], static_cast<int>(ansi.size()), nullptr, &lost);
    EXPECT_TRUE(length > 0 && !lost) << "the code page " << GetACP() << " does not spell the text";
    ansi.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return ansi;
}

std::wstring Documents()
{
    wchar_t path[MAX_PATH] = L"";
    // A failure here is recorded without stopping; SetUp's check for an empty path is what ends
    // the test.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    return path;
}

// Strips one enclosing pair of quotes, so "D:\Long Path" loses them and D:\Material comes back
// unchanged. The size check keeps a lone quote from counting as both ends, where size() - 2 would
// wrap.
std::wstring Unquoted(const std::wstring& value)
{
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
        return value.substr(1, value.size() - 2);
    return value;
}

// The 64-bit reader-probe.exe as Wine names it (Z: is the Unix root), or ""
// when the build was not told where it is.
std::string Probe64()
{
    const char* folder = std::getenv("ADVANCEDENTRYSILENT_READER_X64_BIN");
    if (!folder || !*folder)
        return "";
    // A folder of /build/bin becomes Z:\build\bin\reader-probe.exe.
    std::string path = std::string("Z:") + folder + "/reader-probe.exe";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

struct PathCase {
    const char* what;
    UINT codePage;              // 0: any
    const wchar_t* app;         // null: a name that makes index.dat's path 259 characters
    const wchar_t* argument;    // the path option on the command line
    const wchar_t* written;     // the value index.dat holds
};

// Quotes directly around the value are part of what is stored, while quotes around the whole path=
// argument are not. An asterisk in the argument is stored as a blank.
const PathCase kCases[] = {
    {"plain", 0, L"reader-plain", L"path=D:\\Material", L"D:\\Material"},
    {"quoted", 0, L"reader-quoted", L"path=\"D:\\Course Material\"", L"\"D:\\Course Material\""},
    {"asterisk as a blank", 0, L"reader-asterisk", L"path=D:\\A*B", L"D:\\A B"},
    {"quoted whole by a launcher", 0, L"reader-launcher", L"\"path=D:\\Course Material\"",
     L"D:\\Course Material"},
    {"index.dat at 259 characters", 0, nullptr, L"path=\"D:\\Long Path\"", L"\"D:\\Long Path\""},
    {"code page 1252", 1252, L"reader-Lehrg\u00e4nge", L"path=\"D:\\Kursmaterial \u00dcbung\"",
     L"\"D:\\Kursmaterial \u00dcbung\""},
    {"code page 932", 932, L"reader-\u6559\u6750", L"path=\"D:\\\u6559\u6750 \u8cc7\u6599\"",
     L"\"D:\\\u6559\u6750 \u8cc7\u6599\""},
};

class ReaderRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* expected = std::getenv("ADVANCEDENTRYSILENT_EXPECT_CODEPAGE");
        if (expected) {
            // A fatal failure in SetUp makes googletest skip the test body, so no plug-in runs
            // under the wrong code page.
            ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected))) << "the locale did not set the code page";
        }
        documents_ = Documents();
        ASSERT_FALSE(documents_.empty());
    }

    // Runs one plug-in export in its own installer-host process, handing over both installer
    // variables as the bytes of temporary files. The files must exist until the program has ended.
    TestSupport::ProgramRun StandIn(const std::string& commandLine, const std::string& app,
                                    const char* exportName) const
    {
        const std::string folder = TestSupport::ProgramFolder();
        // The process id keeps test processes that run at the same time from sharing these files.
        const std::string tag = std::to_string(GetCurrentProcessId());
        const std::string commandFile = folder + "reader-round-trip-command-" + tag + ".txt";
        const std::string appFile = folder + "reader-round-trip-app-" + tag + ".txt";
        EXPECT_TRUE(TestSupport::WriteFileBytes(commandFile, commandLine));
        EXPECT_TRUE(TestSupport::WriteFileBytes(appFile, app));
        const TestSupport::ProgramRun run = TestSupport::RunProgram(
            TestSupport::QuoteArgument(folder + "installer-host.exe") + " --var-file " +
            TestSupport::QuoteArgument("<InstallerCommandLine>=" + commandFile) + " --var-file " +
            TestSupport::QuoteArgument("<AppNameForDLL>=" + appFile) + " --create-folder " + exportName);
        DeleteFileA(commandFile.c_str());
        DeleteFileA(appFile.c_str());
        return run;
    }

    std::wstring documents_;
};

// What reader-probe prints for the application after the round trip.
std::vector<std::string> Expected(unsigned bits, const std::wstring& documents, const std::wstring& folder,
                                  const std::string& written)
{
    std::wstring wide;
    if (!written.empty()) {
        // A multibyte text never needs more UTF-16 units than it has bytes, so this size is
        // sufficient. The conversion fills the buffer before the outer resize trims it to the
        // returned length.
        wide.resize(written.size());
        wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, written.data(),
                                                            static_cast<int>(written.size()), &wide[0],
                                                            static_cast<int>(wide.size()))));
    }
    // The order is significant, because the test compares the whole list with the probe's output.
    // The raw lines are hex of the ANSI bytes, the text and path lines hex of wide characters, and
    // only the path line drops the quotes.
    return {"bits " + std::to_string(bits),
            "registered ok " + Hex(documents),
            "folder ok " + Hex(folder),
            "file ok " + Hex(folder + L"\\index.dat"),
            "clientmode.raw ok " + Hex(std::string("1")),
            "clientmode.text ok " + Hex(std::wstring(L"1")),
            "clientmode.path ok " + Hex(std::wstring(L"1")),
            "materialpath.raw ok " + Hex(written),
            "materialpath.text ok " + Hex(wide),
            "materialpath.path ok " + Hex(Unquoted(wide)),
            // Without KEY_WOW64_32KEY a 64-bit program looks in the 64-bit
            // view, where the 32-bit plug-in's value is not.
            std::string("unflagged ") + (bits == 64 ? "not-found" : "found")};
}

TEST_F(ReaderRoundTrip, ThirtyTwoAndSixtyFourBitReadersReadWhatThePluginWrote)
{
    const bool wow64 = TestSupport::RunsUnderWow64();
    const std::string probe64 = Probe64();
    if (wow64) {
        // Under WOW64 a missing 64-bit probe is a failure, not a reason to test less.
        ASSERT_FALSE(probe64.empty()) << "ADVANCEDENTRYSILENT_READER_X64_BIN is not set";
        ASSERT_NE(GetFileAttributesA(probe64.c_str()), INVALID_FILE_ATTRIBUTES)
            << probe64 << " is missing: build the win64 preset first (cmake --build --preset win64)";
    }
    int ran = 0;
    for (const PathCase& c : kCases) {
        if (c.codePage != 0 && c.codePage != GetACP())
            continue;
        SCOPED_TRACE(c.what);
        ++ran;
        std::wstring app = c.app ? std::wstring(c.app) : std::wstring();
        if (!c.app) {
            // The name fills what the folder, one backslash and the 10 characters of \index.dat
            // leave of 259. With a 25-character documents path that is 223: the 12 of
            // "reader-long-" and 211 times n. The documents path may be at most 236 characters, or
            // the count of n would wrap.
            const size_t length = 259 - documents_.size() - 1 - std::wcslen(L"\\index.dat");
            app = L"reader-long-" + std::wstring(length - 12, L'n');
        }
        const std::wstring folder = documents_ + L"\\" + app;
        const std::wstring file = folder + L"\\index.dat";
        if (!c.app) {
            ASSERT_EQ(file.size(), 259u);
        }
        // Leftovers from an interrupted run could pass for fresh output. The file goes first
        // because RemoveDirectoryW removes only empty folders.
        DeleteFileW(file.c_str());
        RemoveDirectoryW(folder.c_str());

        // Declared inside the loop, so it exists before the first plug-in call and lasts until
        // this row's probes and cleanup are done.
        TestSupport::RealVarnholtKey varnholt;
        // The first row gives "C:\Setup\setup.exe" path=D:\Material other=2; the trailing option
        // shows that the stored value stops where the path argument ends.
        const std::string commandLine = "\"C:\\Setup\\setup.exe\" " + Ansi(c.argument) + " other=2";
        const TestSupport::ProgramRun advanced = StandIn(commandLine, Ansi(app), "AdvancedEntry");
        EXPECT_NE(advanced.output.find("result: 1"), std::string::npos) << advanced.output;
        const TestSupport::ProgramRun registration = StandIn("", "", "EntryPoint0");
        EXPECT_NE(registration.output.find("result: 1"), std::string::npos) << registration.output;

        const std::string written = Ansi(c.written);
        // Checking the raw bytes before any probe runs separates a writing error from a reading
        // error. An empty optional equals no string, so it fails too.
        const std::optional<std::string> bytes = TestSupport::ReadFileBytes(Ansi(file));
        EXPECT_EQ(bytes, "CLIENTMODE\t1\r\nMATERIALPATH\t" + written + "\r\n") << "the plug-in wrote something else";

        std::vector<std::string> probes = {TestSupport::ProgramFolder() + "reader-probe.exe"};
        if (wow64)
            probes.push_back(probe64);
        for (const std::string& probe : probes) {
            SCOPED_TRACE(probe);
            const TestSupport::ProgramRun run =
                TestSupport::RunProgram(TestSupport::QuoteArgument(probe) + " " + TestSupport::QuoteArgument(Ansi(app)));
            EXPECT_EQ(run.exitCode, 0u) << run.output;
            // In a 32-bit prefix probe64 may be empty, but then it is not in the list and cannot
            // match.
            const unsigned bits = probe == probe64 ? 64 : 32;
            EXPECT_EQ(TestSupport::ReportLines(run.output), Expected(bits, documents_, folder, written));
        }
        // The checks since the plug-in ran are all non-fatal, so a failing row still reaches this
        // cleanup and the next row starts.
        DeleteFileW(file.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    EXPECT_GT(ran, 0);
    std::printf("%d paths, code page %u, %s prefix: read by the 32-bit reader%s\n", ran, GetACP(),
                wow64 ? "64-bit" : "32-bit", wow64 ? " and the 64-bit reader" : " (no 64-bit programs here)");
}

}  // namespace
