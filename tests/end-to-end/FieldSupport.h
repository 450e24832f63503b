// Helpers of the field tests: the plug-in driven through the installer
// stand-in under faults, and the check that every fault leaves index.dat
// either as it was or complete.
#pragma once

#include "RunProgram.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Field {

// The folders the field tests point the common documents folder at.
extern const char* const kRedirects[3];
// Puts the common documents folder back to the prefix's default when a
// crashed field test left it pointing at one of them.
void RepairLeftoverRedirects();

// The bytes AdvancedEntry writes for `materialPath`.
std::string IndexBytes(const std::string& materialPath);
// A material path of exactly `length` bytes: "D:\" and then `fill`.
std::string LongPath(std::size_t length, char fill);

// One AdvancedEntry call through installer-host.exe. The command line
// travels in a file of its own (`tag` names it), so that it reaches the
// plug-in byte for byte whatever its length.
struct StandIn {
    std::string commandLine;
    std::string appName;
    bool createFolder = true;

    // Writes the command line's file and gives the stand-in's command line.
    std::string ProgramLine(const std::string& tag) const;
    // Removes the command line's file.
    static void RemoveFiles(const std::string& tag);
    // Runs the stand-in once and waits for it.
    TestSupport::ProgramRun Run(const std::string& tag) const;
};

// The stand-in's report line for a folder the plug-in handed to it.
std::string HandedLine(const std::string& folder);
// Whether the stand-in's report holds exactly that line.
bool Handed(const TestSupport::ProgramRun& run, const std::string& folder);

bool Exists(const std::string& path);
// The names in `folder` ("." and ".." left out), sorted; empty when missing.
std::vector<std::string> FolderEntries(const std::string& folder);
// The plug-in's temporary files in `folder` (index.dat.*.tmp).
std::vector<std::string> TemporaryFiles(const std::string& folder);
// Deletes the files in `folder` and then the folder; does not descend.
void RemoveFolder(const std::string& folder);

// How a file looks, for failure messages: its size and its visible ends.
std::string Describe(const std::optional<std::string>& bytes);

// Success when `actual` is exactly `earlier` (nullopt: no file) or exactly
// `complete`; else it says what the file was (empty, a part, mixed).
::testing::AssertionResult EarlierOrComplete(const std::optional<std::string>& actual,
                                             const std::optional<std::string>& earlier, const std::string& complete);

}  // namespace Field
