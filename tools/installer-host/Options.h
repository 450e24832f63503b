// The stand-in's command line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace InstallerHost {

struct Options {
    std::string dllPath;                                     // empty: the default beside the program
    std::string exportName;                                  // "AdvancedEntry", "EntryPoint0" or "#<ordinal>"
    int ordinal = 0;                                         // N of "#N" (1 to 65535), else 0
    std::map<std::string, std::optional<std::string>> variables;  // nullopt: answered with null
    bool createFolder = false;
    bool nullTable = false;
    std::vector<int> emptySlots;                             // 5 and/or 10
    bool help = false;
    bool version = false;                                    // --version: print the version and stop
};

// Parses argv[1..]. Returns false and sets `error` on a usage error. An
// EXPORT that starts with '#' is an ordinal: '#' and decimal digits only, 1 to
// 65535 ("#1x", "#0", "#+1" and "#" are usage errors).
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

extern const char* const kUsage;

}  // namespace InstallerHost
