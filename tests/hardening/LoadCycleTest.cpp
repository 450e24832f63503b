// The plug-in loaded, called through both exports and freed again and again
// in one process, as installer engines that run many packages do: after the
// first cycles, no TLS index, no handle and no heap memory is kept per load.
#include "ProcessResources.h"
#include "RealVarnholtKey.h"
#include "RunProgram.h"
#include "ShellFolders.h"

#include "HostFunctionTable.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

typedef int(__cdecl* AdvancedEntryFn)(HostFunctionTable*);
typedef int(__cdecl* EntryPoint0Fn)(HWND);

std::string g_commandLine;
std::string g_appName;

const char* __stdcall GetHostVariable(const char* name)
{
    if (std::string(name) == "<InstallerCommandLine>")
        return g_commandLine.c_str();
    if (std::string(name) == "<AppNameForDLL>")
        return g_appName.c_str();
    return nullptr;
}

void __stdcall PassDataFolder(const char*) {}

// The lowest free TLS index: TlsAlloc hands out the lowest one, so a load
// that keeps an index moves it up.
DWORD LowestFreeTlsIndex()
{
    const DWORD index = TlsAlloc();
    if (index != TLS_OUT_OF_INDEXES)
        TlsFree(index);
    return index;
}

struct Counts {
    DWORD tls = 0;
    long handles = 0;
    long long heap = 0;  // -1: a heap could not be walked
    unsigned long long privateBytes = 0;
};

Counts Measure()
{
    return Counts{LowestFreeTlsIndex(), TestSupport::HandleCount(), TestSupport::HeapBytesInUse(),
                  TestSupport::CommittedPrivateBytes()};
}

std::string Show(const Counts& c)
{
    return "TLS index " + std::to_string(c.tls) + ", handles " + std::to_string(c.handles) + ", heap bytes " +
           std::to_string(c.heap) + ", private bytes " + std::to_string(c.privateBytes);
}

class LoadCycles : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_ = "hardening-LoadCycles";
        folder_ = TestSupport::CommonDocumentsFolder().value_or("?") + "\\" + app_;
        Clean();
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        g_commandLine = "setup.exe path=D:\\Material";
        g_appName = app_;
        dll_ = TestSupport::ProgramFolder() + "AdvancedEntrySilent.dll";
    }
    void TearDown() override { Clean(); }
    void Clean()
    {
        DeleteFileA((folder_ + "\\index.dat").c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    // One load, both exports, one free.
    void Cycle()
    {
        const HMODULE plugin = LoadLibraryA(dll_.c_str());
        ASSERT_NE(plugin, nullptr) << GetLastError();
        const auto advancedEntry = reinterpret_cast<AdvancedEntryFn>(
            reinterpret_cast<void*>(GetProcAddress(plugin, "AdvancedEntry")));
        const auto entryPoint0 =
            reinterpret_cast<EntryPoint0Fn>(reinterpret_cast<void*>(GetProcAddress(plugin, "EntryPoint0")));
        ASSERT_NE(advancedEntry, nullptr);
        ASSERT_NE(entryPoint0, nullptr);
        HostFunctionTable table{};
        table.PassDataFolder = PassDataFolder;
        table.GetHostVariable = GetHostVariable;
        EXPECT_EQ(advancedEntry(&table), 1);
        EXPECT_EQ(entryPoint0(nullptr), 1);
        ASSERT_TRUE(FreeLibrary(plugin));
        ASSERT_EQ(GetModuleHandleA("AdvancedEntrySilent.dll"), nullptr) << "the plug-in stays loaded";
    }

    // EntryPoint0 writes the machine's real key; it goes with the test.
    TestSupport::RealVarnholtKey varnholt_;
    std::string app_;
    std::string folder_;
    std::string dll_;
};

TEST_F(LoadCycles, TenThousandLoadsKeepNothing)
{
    int cycles = 10000;
    if (const char* override = std::getenv("LOAD_CYCLES"))  // shorter runs while measuring by hand
        cycles = std::atoi(override);
    const int warmUp = 100;
    for (int i = 0; i < warmUp; ++i)
        ASSERT_NO_FATAL_FAILURE(Cycle());
    const Counts before = Measure();
    ASSERT_GE(before.handles, 0) << "the handle table cannot be read";
    ASSERT_GE(before.heap, 0) << "the heaps cannot be walked";
    for (int i = warmUp; i < cycles; ++i) {
        ASSERT_NO_FATAL_FAILURE(Cycle()) << "cycle " << i;
        if (i % 2000 == 0 && i > warmUp)
            std::cout << "after " << i << " cycles: " << Show(Measure()) << "\n";
    }
    const Counts after = Measure();
    ASSERT_GE(after.heap, 0) << "the heaps cannot be walked";
    std::cout << "after " << warmUp << " cycles: " << Show(before) << "\nafter " << cycles
              << " cycles: " << Show(after) << "\n";
    EXPECT_EQ(after.tls, before.tls) << "TLS indexes are kept";
    EXPECT_LE(after.handles, before.handles + before.handles / 100) << "handles are kept";
    EXPECT_LE(after.heap, before.heap + before.heap / 100) << "heap memory is kept";
    EXPECT_LE(after.privateBytes, before.privateBytes + before.privateBytes / 100) << "private bytes grow";
}

}  // namespace
