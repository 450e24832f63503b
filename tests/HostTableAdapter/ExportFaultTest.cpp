// The exports under faults, through the real DLL loaded into this process:
// a configuration file that cannot be opened, and long runs of calls that
// must leave the stack, the handle table and the heap as they found them.
#include "Files.h"
#include "ProcessResources.h"
#include "RealVarnholtKey.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "StackProbe.h"

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using TestSupport::HandleCount;
using TestSupport::HeapBytesInUse;

typedef int(__cdecl* AdvancedEntryFn)(HostFunctionTable*);

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

// 1,000 calls with a leak of 16 bytes each hold 16,000 bytes more; calls
// that leak nothing moved the heaps by 0 bytes in every measured round.
constexpr int kManyCalls = 1000;
constexpr long long kHeapGrowthLimit = 8000;

class ExportFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin_ = LoadLibraryA((TestSupport::ProgramFolder() + "AdvancedEntrySilent.dll").c_str());
        ASSERT_NE(plugin_, nullptr);
        advancedEntry_ = GetProcAddress(plugin_, "AdvancedEntry");
        entryPoint0_ = GetProcAddress(plugin_, "EntryPoint0");
        ASSERT_NE(advancedEntry_, nullptr);
        ASSERT_NE(entryPoint0_, nullptr);
        app_ = std::string("faults-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = TestSupport::CommonDocumentsFolder().value_or("?") + "\\" + app_;
        Clean();
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        StackProbe::SetVariable("<InstallerCommandLine>", "setup.exe path=D:\\Material");
        StackProbe::SetVariable("<AppNameForDLL>", app_.c_str());
    }
    void TearDown() override
    {
        Clean();
        if (plugin_)
            FreeLibrary(plugin_);
    }
    void Clean()
    {
        const std::string file = IndexFile();
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(file.c_str());
        RemoveDirectoryA(file.c_str());
        RemoveDirectoryA(folder_.c_str());
    }
    std::string IndexFile() const { return folder_ + "\\index.dat"; }

    // One AdvancedEntry call through the probing table; checks the stack.
    void CallAdvancedEntry()
    {
        std::vector<unsigned> entries;
        StackProbe::Reset();
        HostFunctionTable table = StackProbe::ProbingTable();
        int delta = -1;
        const int result = StackProbe::CallCdecl(reinterpret_cast<void*>(advancedEntry_), &table, &delta);
        ASSERT_EQ(result, 1);
        ASSERT_EQ(delta, 0);
        entries = StackProbe::EntryStackPointers();
        ASSERT_EQ(entries.size(), 3u);
        ASSERT_TRUE(entries[0] == entries[1] && entries[1] == entries[2]);
    }

    void CallEntryPoint0()
    {
        int delta = -1;
        ASSERT_EQ(StackProbe::CallCdecl(reinterpret_cast<void*>(entryPoint0_), nullptr, &delta), 1);
        ASSERT_EQ(delta, 0);
    }

    // EntryPoint0 writes the machine's real key; it goes with the test.
    TestSupport::RealVarnholtKey varnholt_;
    HMODULE plugin_ = nullptr;
    FARPROC advancedEntry_ = nullptr;
    FARPROC entryPoint0_ = nullptr;
    std::string app_;
    std::string folder_;
};

const char kEarlier[] = "earlier content\r\n";

TEST_F(ExportFaults, ReadOnlyIndexFileIsLeftAsItWas)
{
    ASSERT_TRUE(TestSupport::WriteFileBytes(IndexFile(), kEarlier));
    ASSERT_TRUE(SetFileAttributesA(IndexFile().c_str(), FILE_ATTRIBUTE_READONLY));
    // Wine's MoveFileEx replaces a read-only target (a Unix rename, for root
    // and any other user; Windows refuses it): under Wine the file stays only
    // because the plug-in checks the attribute itself.
    CallAdvancedEntry();
    EXPECT_EQ(TestSupport::ReadFileBytes(IndexFile()), std::string(kEarlier));
    const DWORD attributes = GetFileAttributesA(IndexFile().c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) << attributes;
}

TEST_F(ExportFaults, IndexFileHeldOpenWithoutSharingIsLeftAsItWas)
{
    ASSERT_TRUE(TestSupport::WriteFileBytes(IndexFile(), kEarlier));
    HANDLE held = CreateFileA(IndexFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CallAdvancedEntry();
    CloseHandle(held);
    EXPECT_EQ(TestSupport::ReadFileBytes(IndexFile()), std::string(kEarlier));
}

TEST_F(ExportFaults, FolderNamedIndexFileStaysAFolder)
{
    ASSERT_TRUE(CreateDirectoryA(IndexFile().c_str(), nullptr));
    CallAdvancedEntry();
    const DWORD attributes = GetFileAttributesA(IndexFile().c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The measure below must see a leak of 16 bytes a call, or the next test
// proves nothing.
TEST_F(ExportFaults, HeapMeasureSeesASixteenByteLeakPerCall)
{
    std::vector<void*> leaked;
    leaked.reserve(kManyCalls);
    const long long before = HeapBytesInUse();
    ASSERT_GE(before, 0) << "the heaps cannot be walked";
    for (int i = 0; i < kManyCalls; ++i)
        leaked.push_back(malloc(16));
    const long long after = HeapBytesInUse();
    for (void* block : leaked)
        free(block);
    EXPECT_GT(after - before, kHeapGrowthLimit) << before << " -> " << after;
}

TEST_F(ExportFaults, ManyCallsLeaveNoHandleOrMemoryBehind)
{
    // Warm up first: the runtime, Wine and the measures allocate on first use.
    for (int i = 0; i < 100; ++i) {
        CallAdvancedEntry();
        CallEntryPoint0();
    }
    ASSERT_GE(HeapBytesInUse(), 0) << "the heaps cannot be walked";
    const long handlesBefore = HandleCount();
    ASSERT_GT(handlesBefore, 0) << "the handle table cannot be read";
    const SIZE_T privateBefore = PrivateBytes();
    // No SCOPED_TRACE, and no second export after a failure: Google Test's
    // first trace and its failure reports hold handles of their own.
    for (const bool advancedEntry : {true, false}) {
        const char* name = advancedEntry ? "AdvancedEntry" : "EntryPoint0";
        const long long heapBefore = HeapBytesInUse();
        ASSERT_GE(heapBefore, 0) << "the heaps cannot be walked";
        for (int i = 0; i < kManyCalls; ++i) {
            if (advancedEntry)
                CallAdvancedEntry();
            else
                CallEntryPoint0();
            if (HasFatalFailure())
                return;
        }
        // Both measured before a failure report, which holds handles too.
        const long long heapAfter = HeapBytesInUse();
        const long handlesAfter = HandleCount();
        EXPECT_LT(heapAfter - heapBefore, kHeapGrowthLimit) << name << ": " << heapBefore << " -> " << heapAfter;
        EXPECT_EQ(handlesAfter, handlesBefore) << name;
        if (HasFailure())
            break;
    }
    // Memory outside the heaps (virtual allocations, mapped views) in whole pages.
    const SIZE_T privateAfter = PrivateBytes();
    EXPECT_LT(privateAfter, privateBefore + 256 * 1024) << privateBefore << " -> " << privateAfter;
    EXPECT_EQ(TestSupport::ReadFileBytes(IndexFile()), std::string("CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Material\r\n"));
}

}  // namespace
