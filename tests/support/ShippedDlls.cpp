#include "ShippedDlls.h"

#include "UnixShell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

namespace TestSupport {

namespace {

// Under Wine the build writes Unix paths; on Windows they are Windows' own.
std::string OpenablePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/') {
        if (const std::optional<std::string> windows = WindowsPath(path))
            return *windows;
    }
    return path;
}

}  // namespace

void PrintTo(const ShippedDll& dll, std::ostream* out)
{
    *out << dll.Name << " (" << dll.Packaged << ")";
}

std::vector<ShippedDll> ShippedDlls()
{
    std::vector<ShippedDll> dlls;
    const char* list = std::getenv("ADVANCEDENTRYSILENT_SHIPPED_DLLS");
    if (!list)
        return dlls;
    std::ifstream in(OpenablePath(list));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // name, arch, target, file, packaged, then columns these tests do not read.
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 5)
            return {};
        dlls.push_back({fields[0], fields[1], OpenablePath(fields[3]), fields[4]});
    }
    return dlls;
}

std::optional<ShippedDll> FindShippedDll(const std::string& name)
{
    for (const ShippedDll& dll : ShippedDlls())
        if (dll.Name == name)
            return dll;
    return std::nullopt;
}

std::string ShippedDllPath(const std::string& name)
{
    const std::optional<ShippedDll> dll = FindShippedDll(name);
    EXPECT_TRUE(dll) << "the list of shipped DLLs (ADVANCEDENTRYSILENT_SHIPPED_DLLS) names no " << name;
    return dll ? dll->Path : std::string();
}

void ExpectATestForEveryShippedDll(const std::string& suite, const std::string& suffix)
{
    const std::vector<ShippedDll> dlls = ShippedDlls();
    ASSERT_FALSE(dlls.empty()) << "the list of shipped DLLs (ADVANCEDENTRYSILENT_SHIPPED_DLLS) is not read";
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (const ShippedDll& dll : dlls) {
        bool found = false;
        for (int i = 0; i < unit.total_test_suite_count() && !found; ++i) {
            const ::testing::TestSuite& tests = *unit.GetTestSuite(i);
            for (int j = 0; j < tests.total_test_count() && !found; ++j)
                found = tests.name() == suite && tests.GetTestInfo(j)->name() == dll.Name + suffix;
        }
        EXPECT_TRUE(found) << "no " << suite << "." << dll.Name << suffix << " for " << dll.Packaged;
    }
}

}  // namespace TestSupport
