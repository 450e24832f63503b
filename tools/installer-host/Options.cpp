/*
 * Turns the command line into an Options object in one pass from left to right, then checks the
 * export name once all arguments are known. Values of --var-file are read from disk during the
 * pass, so a file that cannot be read is reported as a usage error. On failure `options` keeps
 * what was stored up to then.
 */
#include "Options.h"

#include "FileBytes.h"

#include <cstring>

namespace InstallerHost {

const char* const kUsage =
    "usage: installer-host [options] EXPORT\n"
    "Plays the installer: loads the plug-in, calls EXPORT and reports what happened.\n"
    "  EXPORT                 AdvancedEntry, EntryPoint0, or #N for export ordinal N\n"
    "  --dll PATH             the plug-in (default: AdvancedEntrySilent.dll beside this program)\n"
    "  --var NAME=VALUE       answer GetHostVariable(NAME) with VALUE\n"
    "  --var-file NAME=FILE   answer with the bytes of FILE (for values no command line can carry)\n"
    "  --null NAME            answer GetHostVariable(NAME) with null (so is every name not given)\n"
    "  --create-folder        PassDataFolder creates the folder it is handed, every missing level,\n"
    "                         as installers do\n"
    "  --null-table           call AdvancedEntry with a null table\n"
    "  --empty-slot N         leave slot N (5 or 10) of the table null\n"
    "  --version              print the stand-in's version and stop\n"
    "It prints the plug-in's outcome line (its OutputDebugStringA text) as \"outcome: [...]\".\n"
    "Exit code 0 once the export was called; 2 usage, 3 the DLL did not load, 4 no such export.\n";

namespace {

// Splits at the first '=': "A=b=c" gives "A" and "b=c", "A=" gives an empty value, and "=x" is
// refused for its empty name.
bool SplitAssignment(const std::string& argument, std::string& name, std::string& value)
{
    const std::size_t at = argument.find('=');
    if (at == std::string::npos || at == 0)
        return false;
    name = argument.substr(0, at);
    value = argument.substr(at + 1);
    return true;
}

// "#N" with N of decimal digits only, 1 to 65535.
bool ParseOrdinal(const std::string& text, int& ordinal)
{
    // At most five digits get through, so `value` stays below 100000 and cannot overflow; "#70000"
    // passes here and fails the range check.
    if (text.size() < 2 || text.size() > 6)
        return false;
    long value = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value < 1 || value > 0xFFFF)
        return false;
    ordinal = static_cast<int>(value);
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option that lacks its value matches no branch that needs one and ends as "unexpected
        // argument".
        const bool hasValue = i + 1 < argc;
        if (argument == "--help" || argument == "-h") {
            // Returns at once: later arguments are not checked and no export is needed, but an
            // error in an earlier argument has already ended the parse.
            options.help = true;
            return true;
        }
        if (argument == "--version") {
            options.version = true;
            return true;
        }
        if (argument == "--dll" && hasValue) {
            options.dllPath = argv[++i];
        } else if ((argument == "--var" || argument == "--var-file") && hasValue) {
            std::string name, value;
            if (!SplitAssignment(argv[++i], name, value)) {
                // `i` has moved on, so argv[i] is now the faulty assignment and `argument` still
                // the option.
                error = argument + " wants NAME=VALUE, got: " + argv[i];
                return false;
            }
            if (argument == "--var-file") {
                std::string content;
                if (!ReadFileBytes(value, content)) {
                    error = "cannot read " + value;
                    return false;
                }
                value = std::move(content);
            }
            // The last option for a name wins, whether --var, --var-file or --null.
            options.variables[name] = std::move(value);
        } else if (argument == "--null" && hasValue) {
            options.variables[argv[++i]] = std::nullopt;
        } else if (argument == "--create-folder") {
            options.createFolder = true;
        } else if (argument == "--null-table") {
            options.nullTable = true;
        } else if (argument == "--empty-slot" && hasValue) {
            const std::string slot = argv[++i];
            if (slot != "5" && slot != "10") {
                error = "--empty-slot takes 5 or 10, got: " + slot;
                return false;
            }
            options.emptySlots.push_back(slot == "5" ? 5 : 10);
        } else if (!argument.empty() && argument[0] != '-' && options.exportName.empty()) {
            // Only the first bare word is the export; a second one, or an empty argument, is an
            // error.
            options.exportName = argument;
        } else {
            error = "unexpected argument: " + argument;
            return false;
        }
    }
    if (options.exportName.empty()) {
        error = "no export named";
        return false;
    }
    // For a name without '#', `ordinal` is left as it was, 0 by default.
    if (options.exportName[0] == '#' && !ParseOrdinal(options.exportName, options.ordinal)) {
        error = "an ordinal is # and a number from 1 to 65535, got: " + options.exportName;
        return false;
    }
    return true;
}

}  // namespace InstallerHost
