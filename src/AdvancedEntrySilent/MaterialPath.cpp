#include "MaterialPath.h"

#include "NStringTool.h"

#include <vector>

namespace SilentConfiguration {

std::string MaterialPath(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    NStringTool::Split(commandLine, &arguments, ' ', '"');

    std::string materialPath;
    std::vector<std::string> pieces;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        pieces.clear();
        NStringTool::Split(arguments[i], &pieces, '=');
        if (pieces.size() == 2 && pieces[0] == "path")
            materialPath = std::move(pieces[1]);
    }
    return materialPath;
}

}  // namespace SilentConfiguration
