/*
 * Finds the `path` option in a raw command line by splitting twice: first into arguments at
 * blanks, then each argument at '='. TABs outside quotes become blanks beforehand, since the first
 * split is given the blank as its separator. MaterialPathOption does the work and keeps an absent
 * option apart from an empty one; MaterialPath folds both into an empty string.
 */
#include "MaterialPath.h"

#include "NStringTool.h"

#include <algorithm>
#include <vector>

namespace SilentConfiguration {
namespace {

// A TAB outside double quotes separates arguments as a blank does; inside
// quotes it stays, and the value that holds it is refused below.
std::string TabsOutsideQuotesAsBlanks(std::string commandLine)
{
    bool quoted = false;
    for (char& c : commandLine) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '\t' && !quoted)
            c = ' ';
    }
    return commandLine;
}

bool HoldsControlByte(const std::string& value)
{
    return std::any_of(value.begin(), value.end(), [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte >= 0x01 && byte <= 0x1F;
    });
}

}  // namespace

std::optional<std::string> MaterialPathOption(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    NStringTool::Split(TabsOutsideQuotesAsBlanks(commandLine), &arguments, ' ', '"');

    std::optional<std::string> materialPath;
    std::vector<std::string> pieces;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        pieces.clear();
        NStringTool::Split(arguments[i], &pieces, '=');
        // A malformed later argument leaves an earlier value standing: `setup.exe path=A path=B=C`
        // gives "A", because the last argument splits into three pieces.
        if (pieces.size() == 2 && pieces[0] == "path" && !HoldsControlByte(pieces[1]))
            materialPath = std::move(pieces[1]);
    }
    return materialPath;
}

std::string MaterialPath(const std::string& commandLine)
{
    return MaterialPathOption(commandLine).value_or(std::string());
}

}  // namespace SilentConfiguration
