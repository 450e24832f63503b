// Every shipped DLL's version resource (the product DLL, both NSIS builds,
// the Inno Setup companion, the Windows Installer actions, the x86 and x64
// readers), read the way Windows' file properties and
// installers' version comparisons read it (GetFileVersionInfoA,
// VerQueryValueA), and the stand-in's --version, against the version CMake
// built them with.
#include "RunProgram.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A shipped DLL: its path below the build's bin folder (x64: below the
// win64 build's, ADVANCEDENTRYSILENT_READER_X64_BIN) and its file name.
struct ShippedDll {
    const char* Path;
    const char* FileName;
    bool X64;
};
void PrintTo(const ShippedDll& dll, std::ostream* out)
{
    *out << dll.Path << (dll.X64 ? " (x64)" : "");
}
const ShippedDll kShippedDlls[] = {
    {"AdvancedEntrySilent.dll", "AdvancedEntrySilent.dll", false},
    {"nsis\\x86-ansi\\AdvancedEntrySilentNsis.dll", "AdvancedEntrySilentNsis.dll", false},
    {"nsis\\x86-unicode\\AdvancedEntrySilentNsis.dll", "AdvancedEntrySilentNsis.dll", false},
    {"inno\\AdvancedEntrySilentInno.dll", "AdvancedEntrySilentInno.dll", false},
    {"AdvancedEntrySilentMsi.dll", "AdvancedEntrySilentMsi.dll", false},
    {"AdvancedEntrySilentReader.dll", "AdvancedEntrySilentReader.dll", false},
    {"AdvancedEntrySilentReader.dll", "AdvancedEntrySilentReader.dll", true},
};

class VersionResourceTest : public ::testing::TestWithParam<ShippedDll> {
protected:
    void SetUp() override
    {
        std::string path = TestSupport::ProgramFolder() + GetParam().Path;
        if (GetParam().X64) {
            const char* folder = std::getenv("ADVANCEDENTRYSILENT_READER_X64_BIN");
            ASSERT_NE(folder, nullptr) << "ADVANCEDENTRYSILENT_READER_X64_BIN is not set";
            path = std::string("Z:") + folder + "\\" + GetParam().Path;  // Z: is Wine's Unix root
            for (char& c : path)
                if (c == '/')
                    c = '\\';
        }
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_NE(size, 0u) << path << " has no version resource (error " << GetLastError() << ")";
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) << GetLastError();
    }

    // The string `name` of the first language block the resource lists.
    std::string StringValue(const char* name)
    {
        struct Translation {
            WORD language;
            WORD codePage;
        };
        Translation* translations = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                            &length) ||
            length < sizeof(Translation)) {
            ADD_FAILURE() << "no translation table";
            return {};
        }
        char query[64];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translations[0].language,
                      translations[0].codePage, name);
        char* text = nullptr;
        if (!VerQueryValueA(data_.data(), query, reinterpret_cast<void**>(&text), &length) || !text) {
            ADD_FAILURE() << "no " << query;
            return {};
        }
        return text;
    }

    std::vector<char> data_;
};

TEST_P(VersionResourceTest, FixedVersionsAreTheProjectVersion)
{
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", reinterpret_cast<void**>(&info), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    const DWORD high = (EXPECTED_VERSION_MAJOR << 16) | EXPECTED_VERSION_MINOR;
    const DWORD low = EXPECTED_VERSION_PATCH << 16;
    EXPECT_EQ(info->dwFileVersionMS, high);
    EXPECT_EQ(info->dwFileVersionLS, low);
    EXPECT_EQ(info->dwProductVersionMS, high);
    EXPECT_EQ(info->dwProductVersionLS, low);
    EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_P(VersionResourceTest, VersionStringsAreTheProjectVersion)
{
    EXPECT_EQ(StringValue("FileVersion"), EXPECTED_VERSION);
    EXPECT_EQ(StringValue("ProductVersion"), EXPECTED_VERSION);
    EXPECT_EQ(StringValue("OriginalFilename"), GetParam().FileName);
}

// What Windows' file properties show as the publisher, the copyright and the
// product; the copyright holder is the one of LICENSE.
TEST_P(VersionResourceTest, NamesThePublisherCopyrightAndProduct)
{
    EXPECT_EQ(StringValue("CompanyName"), "The AdvancedEntrySilent authors");
    EXPECT_EQ(StringValue("LegalCopyright"), "Copyright (c) 2026 The AdvancedEntrySilent authors. MIT License.");
    EXPECT_EQ(StringValue("ProductName"), "AdvancedEntrySilent");
}

INSTANTIATE_TEST_SUITE_P(ShippedDlls, VersionResourceTest, ::testing::ValuesIn(kShippedDlls));

TEST(InstallerHostVersion, PrintsTheProjectVersion)
{
    const std::string host = TestSupport::ProgramFolder() + "installer-host.exe";
    const TestSupport::ProgramRun run = TestSupport::RunProgram(TestSupport::QuoteArgument(host) + " --version");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "installer-host " EXPECTED_VERSION "\r\n");
}

}  // namespace
