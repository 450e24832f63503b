// The fixture of the code-page tests. Each suite runs in a process whose
// locale sets Wine's ANSI code page (LC_ALL, LOCPATH from ctest). A test owns
// a folder tree below one base folder on C:, may point the machine's common
// documents folder into it, and drives the real DLL through the installer
// stand-in, which takes both variables from files so that their bytes arrive
// unconverted. The prefix's HKLM\SOFTWARE\Varnholt, the tree and the shell
// folder are put back after every test.
#pragma once

#include "CommonDocumentsRedirect.h"
#include "RegistrySandbox.h"
#include "RunProgram.h"
#include "WideNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace CodePage {

struct StandInRun {
    unsigned long exitCode = 0;
    std::string output;
    // The report lines that tell what the plug-in did: "asked", "handed", "result".
    std::vector<std::string> calls;
};

// The calls of a run that got both variables.
std::vector<std::string> CallsWithoutFolder(const std::string& commandLine, const std::string& appName);
std::vector<std::string> CallsHanding(const std::string& commandLine, const std::string& appName,
                                      const std::string& dataFolder);
// The bytes of index.dat for a material path.
std::string IndexBytes(const std::string& materialPath);

// A common documents folder, below the base folder, and what the suite's code
// page makes of it.
struct FolderCase {
    const char* what;
    const wchar_t* folder;
    bool spelled;  // the code page spells it exactly
    // The folder that best fit spells it as, made beside it: a write that
    // follows the best-fit name lands there. Null: none.
    const wchar_t* trap;
};

class CodePageTest : public ::testing::Test {
protected:
    CodePageTest(UINT codePage, const wchar_t* base) : codePage_(codePage), base_(base) {}

    void SetUp() override;
    void TearDown() override;

    // The base folder, a backslash and `relative`.
    std::wstring Below(const std::wstring& relative) const { return base_ + L"\\" + relative; }
    // `text` in the suite's code page; fails the test when it has no exact spelling.
    std::string Spelled(const std::wstring& text) const;
    // Points "Common Documents" at `folder` and checks that the shell gives it.
    void PointCommonDocumentsAt(const std::wstring& folder);
    TestSupport::Tree Snapshot() const { return TestSupport::ListTree(base_); }

    // AdvancedEntry through the stand-in, which creates the folder it is handed.
    StandInRun CallAdvancedEntry(const std::string& commandLine, const std::string& appName) const;
    StandInRun CallEntryPoint0() const;
    // HKLM\SOFTWARE\Varnholt\Quenby DataFolder of the prefix, as stored.
    std::optional<TestSupport::RawValue> StoredDataFolder() const;
    void StoreDataFolder(const std::string& bytes) const;

    // A program that the test starts runs under the same code page.
    void ExpectLocaleInForce();
    // AdvancedEntry with `folder` as the common documents folder: a folder the
    // code page spells is handed and gets index.dat; any other is no folder.
    void ExpectAdvancedEntryFor(const FolderCase& folder);
    // EntryPoint0 with `folder`: stored as spelled, or nothing stored.
    void ExpectEntryPoint0For(const FolderCase& folder);

    const UINT codePage_;
    const std::wstring base_;

private:
    // A name outside ASCII made through Wine is a UTF-8 name for Linux.
    void AssertNamesReachLinuxInUtf8() const;
    void RemoveVarnholtKey() const;

    std::optional<TestSupport::CommonDocumentsRedirect> redirect_;
};

}  // namespace CodePage
