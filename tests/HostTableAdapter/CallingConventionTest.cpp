// The exports are __cdecl and call the installer back as __stdcall, measured
// on the stack of the real DLL. A fixture DLL with both slips shows that the
// measurement catches each of them.
#include "RealVarnholtKey.h"
#include "RunProgram.h"
#include "StackProbe.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LoadedModule {
public:
    explicit LoadedModule(const std::string& name)
        : module_(LoadLibraryA((TestSupport::ProgramFolder() + name).c_str()))
    {
    }
    ~LoadedModule()
    {
        if (module_)
            FreeLibrary(module_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    void* Find(const char* nameOrOrdinal) const
    {
        return module_ ? reinterpret_cast<void*>(GetProcAddress(module_, nameOrOrdinal)) : nullptr;
    }
    bool Loaded() const { return module_ != nullptr; }

private:
    HMODULE module_;
};

bool AllEqual(const std::vector<unsigned>& values)
{
    for (const unsigned value : values)
        if (value != values.front())
            return false;
    return true;
}

std::string Hex(const std::vector<unsigned>& values)
{
    std::string shown;
    char one[16];
    for (const unsigned value : values) {
        wsprintfA(one, "%08X ", value);
        shown += one;
    }
    return shown;
}

// Runs AdvancedEntry-shaped `entry` with the probing table: returns the ESP
// difference around the call and fills the ESP seen at each callback entry.
int ProbeTableEntry(void* entry, std::vector<unsigned>& entries)
{
    StackProbe::Reset();
    StackProbe::SetVariable("<InstallerCommandLine>", "setup.exe other=1");
    StackProbe::SetVariable("<AppNameForDLL>", "abi-probe");
    HostFunctionTable table = StackProbe::ProbingTable();
    int delta = -1;
    EXPECT_EQ(StackProbe::CallCdecl(entry, &table, &delta), 1);
    entries = StackProbe::EntryStackPointers();
    return delta;
}

TEST(CallingConvention, AdvancedEntryIsCdeclAndCallsBackAsStdcall)
{
    LoadedModule plugin("AdvancedEntrySilent.dll");
    ASSERT_TRUE(plugin.Loaded());
    for (const char* name : {static_cast<const char*>("AdvancedEntry"), static_cast<const char*>(MAKEINTRESOURCEA(1))}) {
        SCOPED_TRACE(name == MAKEINTRESOURCEA(1) ? "ordinal 1" : name);
        void* entry = plugin.Find(name);
        ASSERT_NE(entry, nullptr);
        std::vector<unsigned> entries;
        EXPECT_EQ(ProbeTableEntry(entry, entries), 0);
        // Two variables asked for, one folder handed, all from one frame.
        EXPECT_EQ(entries.size(), 3u);
        EXPECT_EQ(StackProbe::HandedFolders(), 1u);
        EXPECT_TRUE(AllEqual(entries)) << Hex(entries);
    }
}

TEST(CallingConvention, EntryPoint0IsCdecl)
{
    TestSupport::RealVarnholtKey varnholt;  // the real export writes it
    LoadedModule plugin("AdvancedEntrySilent.dll");
    ASSERT_TRUE(plugin.Loaded());
    for (const char* name : {static_cast<const char*>("EntryPoint0"), static_cast<const char*>(MAKEINTRESOURCEA(2))}) {
        SCOPED_TRACE(name == MAKEINTRESOURCEA(2) ? "ordinal 2" : name);
        void* entry = plugin.Find(name);
        ASSERT_NE(entry, nullptr);
        int delta = -1;
        EXPECT_EQ(StackProbe::CallCdecl(entry, nullptr, &delta), 1);
        EXPECT_EQ(delta, 0);
    }
}

TEST(CallingConvention, ProbeCatchesAnExportThatRemovesItsArgument)
{
    LoadedModule fixture("AbiSlipFixture.dll");
    ASSERT_TRUE(fixture.Loaded());
    std::vector<unsigned> entries;
    EXPECT_EQ(ProbeTableEntry(fixture.Find("StdcallEntry"), entries), 4);
}

TEST(CallingConvention, ProbeCatchesCallbacksCalledAsCdecl)
{
    LoadedModule fixture("AbiSlipFixture.dll");
    ASSERT_TRUE(fixture.Loaded());
    std::vector<unsigned> entries;
    ProbeTableEntry(fixture.Find("CdeclCallbacks"), entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(AllEqual(entries)) << Hex(entries);
}

}  // namespace
