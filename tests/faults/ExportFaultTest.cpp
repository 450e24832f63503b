// The exports under faults, through the real DLL loaded into this process:
// a configuration file that cannot be opened, and long runs of calls that
// must leave the stack, the handle table and the heap as they found them.
#include "Files.h"
#include "RealVarnholtKey.h"
#include "RunProgram.h"
#include "ShellFolders.h"
#include "StackProbe.h"

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

typedef int(__cdecl* AdvancedEntryFn)(HostFunctionTable*);

// Handles this process holds, counted from the system's handle table
// (GetProcessHandleCount is a stub under Wine).
long HandleCount()
{
    typedef LONG(WINAPI * QueryFn)(ULONG, PVOID, ULONG, PULONG);
    struct Entry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT handle;
        PVOID object;
        ULONG access;
    };
    const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return -1;
    const ULONG kSystemHandleInformation = 16;
    std::vector<BYTE> buffer(1 << 16);
    for (;;) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0)
            break;
        if (buffer.size() > (1u << 26))
            return -1;
        buffer.resize(buffer.size() * 2);
    }
    const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    const Entry* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
    const ULONG self = GetCurrentProcessId();
    long mine = 0;
    for (ULONG i = 0; i < count; ++i)
        if (entries[i].ownerPid == self)
            ++mine;
    return mine;
}

SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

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

TEST_F(ExportFaults, ManyCallsLeaveNoHandleOrMemoryBehind)
{
    // Warm up first: the runtime and Wine allocate on first use.
    for (int i = 0; i < 100; ++i) {
        CallAdvancedEntry();
        CallEntryPoint0();
    }
    const long handlesBefore = HandleCount();
    ASSERT_GT(handlesBefore, 0) << "the handle table cannot be read";
    const SIZE_T memoryBefore = PrivateBytes();
    for (int i = 0; i < 10000; ++i) {
        CallAdvancedEntry();
        if (HasFatalFailure())
            return;
    }
    for (int i = 0; i < 10000; ++i) {
        CallEntryPoint0();
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(HandleCount(), handlesBefore);
    // A leak of even 16 bytes a call would show as 320 KB.
    const SIZE_T memoryAfter = PrivateBytes();
    EXPECT_LT(memoryAfter, memoryBefore + 256 * 1024) << memoryBefore << " -> " << memoryAfter;
    EXPECT_EQ(TestSupport::ReadFileBytes(IndexFile()), std::string("CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Material\r\n"));
}

}  // namespace
