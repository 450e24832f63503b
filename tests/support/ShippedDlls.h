// Test helper: the DLLs the project ships, as the build lists them
// (shipped-dlls.txt in the build folder, which the ctest entries name in
// ADVANCEDENTRYSILENT_SHIPPED_DLLS), with paths this process can open.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

struct ShippedDll {
    std::string Name;      // one word: Product, NsisPluginAnsi, ..., ReaderX64
    std::string Arch;      // x86 or x64
    std::string Path;      // the built DLL, as a Windows path
    std::string Packaged;  // its path in the release package
};

// For GoogleTest's messages: the name and the packaged path.
void PrintTo(const ShippedDll& dll, std::ostream* out);

// Every DLL of the list, in its order; empty when the variable is not set or
// the list cannot be read (the caller's assertion says so).
std::vector<ShippedDll> ShippedDlls();

// The DLL the list names `name`, or nullopt.
std::optional<ShippedDll> FindShippedDll(const std::string& name);

// The path of the DLL the list names `name`; "" and a test failure when the
// list names none.
std::string ShippedDllPath(const std::string& name);

// Fails the running test for each DLL of the list that has no test
// `suite`.<its name><suffix> in this program (a DLL added to the list
// without its test would otherwise pass as an entry that runs nothing), and
// when the list cannot be read.
void ExpectATestForEveryShippedDll(const std::string& suite, const std::string& suffix);

}  // namespace TestSupport
