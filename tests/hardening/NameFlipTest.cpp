// A host thread rewrites the application name's buffer while AdvancedEntry
// runs, between a name that stays in its folder and one that climbs out of
// the documents folder: every folder handed, and every file written, comes
// from the one copy the plug-in checked. The refused name never shows.
#include "RunProgram.h"
#include "ShellFolders.h"
#include "WideNames.h"

#include "AppName.h"
#include "HostFunctionTable.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

typedef int(__cdecl* AdvancedEntryFn)(HostFunctionTable*);

// Kept: "hardening-FlipA". Refused: four levels up from it, which is C:\.
constexpr char kKept[] = "hardening-FlipA";
// Both names share their first 15 characters, so the unit at index 15, a backslash or a NUL,
// decides which one a reader sees.
constexpr char kRefused[] = "hardening-FlipA\\..\\..\\..\\..\\hardening-flip-outside";
constexpr char kOutside[] = "C:\\hardening-flip-outside";

// Room for the 50 characters of kRefused and their NUL.
char g_name[128];
const char kCommandLine[] = "setup.exe path=D:\\Flipped";
// Calls per folder text. The key is a copy, so it does not depend on how long the plug-in keeps
// the string it passed.
std::map<std::string, int> g_handed;

// The application name is the live buffer itself, so the plug-in reads memory that can change
// between two of its reads; handing out a copy would take the race away.
const char* __stdcall GetHostVariable(const char* name)
{
    if (std::strcmp(name, "<InstallerCommandLine>") == 0)
        return kCommandLine;
    if (std::strcmp(name, "<AppNameForDLL>") == 0)
        return g_name;
    return nullptr;
}

void __stdcall PassDataFolder(const char* folder)
{
    ++g_handed[folder];
}

class NameFlip : public ::testing::Test {
protected:
    void SetUp() override
    {
        documents_ = TestSupport::CommonDocumentsFolder().value_or("?");
        Clean();
        ASSERT_TRUE(CreateDirectoryA(Kept().c_str(), nullptr));
        // Made beforehand and left empty, so a name that climbed out would find a folder to write
        // into and the final listing would show the file.
        ASSERT_TRUE(CreateDirectoryA(kOutside, nullptr));
        plugin_ = LoadLibraryA((TestSupport::ProgramFolder() + "AdvancedEntrySilent.dll").c_str());
        ASSERT_NE(plugin_, nullptr);
        entry_ = reinterpret_cast<AdvancedEntryFn>(reinterpret_cast<void*>(GetProcAddress(plugin_, "AdvancedEntry")));
        ASSERT_NE(entry_, nullptr);
    }
    void TearDown() override
    {
        if (plugin_)
            FreeLibrary(plugin_);
        Clean();
    }
    void Clean()
    {
        EXPECT_TRUE(TestSupport::RemoveTree(TestSupport::Widen(Kept())));
        EXPECT_TRUE(TestSupport::RemoveTree(TestSupport::Widen(kOutside)));
    }
    std::string Kept() const { return documents_ + "\\" + kKept; }

    std::string documents_;
    HMODULE plugin_ = nullptr;
    AdvancedEntryFn entry_ = nullptr;
};

TEST_F(NameFlip, EverythingHandedAndWrittenComesFromTheCheckedCopy)
{
    std::strcpy(g_name, kKept);
    g_handed.clear();
    std::atomic<bool> stop{false};
    std::atomic<long> flips{0};
    // Rewrites the buffer in place, byte by byte, as a racing host would.
    std::thread flipper([&] {
        const std::size_t keptLength = std::strlen(kKept);
        while (!stop) {
            for (std::size_t i = keptLength; i <= std::strlen(kRefused); ++i)
                reinterpret_cast<volatile char*>(g_name)[i] = kRefused[i];
            for (std::size_t i = keptLength; i <= std::strlen(kRefused); ++i)
                reinterpret_cast<volatile char*>(g_name)[i] = i == keptLength ? '\0' : kRefused[i];
            ++flips;
        }
    });
    const int calls = 3000;
    for (int i = 0; i < calls; ++i) {
        HostFunctionTable table{};
        table.PassDataFolder = PassDataFolder;
        table.GetHostVariable = GetHostVariable;
        EXPECT_EQ(entry_(&table), 1);
    }
    stop = true;
    flipper.join();

    int handed = 0;
    for (const auto& entry : g_handed) {
        SCOPED_TRACE(entry.first);
        handed += entry.second;
        ASSERT_EQ(entry.first.compare(0, documents_.size() + 1, documents_ + "\\"), 0);
        const std::wstring name = TestSupport::Widen(entry.first.substr(documents_.size() + 1));
        EXPECT_TRUE(AdvancedEntrySilent::AppNameStaysInFolder(name))
            << entry.second << " calls handed a folder whose name the check refuses";
        EXPECT_EQ(entry.first, Kept());
    }
    std::cout << calls << " calls, " << flips << " flips of the name, " << g_handed[Kept()] << " handed " << Kept()
              << ", " << handed - g_handed[Kept()] << " handed another folder, " << calls - handed << " refused\n";
    EXPECT_GT(handed, 0) << "the kept name never came through";
    EXPECT_EQ(TestSupport::ListTree(TestSupport::Widen(kOutside)), TestSupport::Tree()) << "written outside";
    EXPECT_EQ(TestSupport::ReadFileBytes(TestSupport::Widen(Kept() + "\\index.dat")),
              std::string("CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Flipped\r\n"));
}

}  // namespace
