// Every shipped DLL's version resource (the product DLL, both NSIS builds,
// the Inno Setup companion, the Windows Installer actions, the x86 and x64
// readers), read the way Windows' file properties and
// installers' version comparisons read it (GetFileVersionInfoA,
// VerQueryValueA), and the stand-in's --version, against the version CMake
// built them with.
#include "RunProgram.h"
#include "ShippedDlls.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using TestSupport::ShippedDll;

// The file name, as the version resource's OriginalFilename gives it.
std::string FileName(const std::string& path)
{
    return path.substr(path.find_last_of("\\/") + 1);
}

class VersionResourceTest : public ::testing::TestWithParam<ShippedDll> {
protected:
    void SetUp() override
    {
        const std::string& path = GetParam().Path;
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
    EXPECT_EQ(StringValue("OriginalFilename"), FileName(GetParam().Packaged));
}

// What Windows' file properties show as the publisher, the copyright and the
// product; the copyright holder is the one of LICENSE.
TEST_P(VersionResourceTest, NamesThePublisherCopyrightAndProduct)
{
    EXPECT_EQ(StringValue("CompanyName"), "The AdvancedEntrySilent authors");
    EXPECT_EQ(StringValue("LegalCopyright"), "Copyright (c) 2026 The AdvancedEntrySilent authors. MIT License.");
    EXPECT_EQ(StringValue("ProductName"), "AdvancedEntrySilent");
}

INSTANTIATE_TEST_SUITE_P(ShippedDlls, VersionResourceTest, ::testing::ValuesIn(TestSupport::ShippedDlls()),
                         [](const ::testing::TestParamInfo<ShippedDll>& dll) { return dll.param.Name; });

// The list the cases come from is read (an unread one would leave no case).
TEST(ShippedDllList, NamesTheProductDllAndTheReaders)
{
    EXPECT_TRUE(TestSupport::FindShippedDll("Product"));
    EXPECT_TRUE(TestSupport::FindShippedDll("Reader"));
    EXPECT_TRUE(TestSupport::FindShippedDll("ReaderX64"));
}

TEST(InstallerHostVersion, PrintsTheProjectVersion)
{
    const std::string host = TestSupport::ProgramFolder() + "installer-host.exe";
    const TestSupport::ProgramRun run = TestSupport::RunProgram(TestSupport::QuoteArgument(host) + " --version");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "installer-host " EXPECTED_VERSION "\r\n");
}

}  // namespace
