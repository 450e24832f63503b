// The silent entry's scan of the command line for `path=`. The whole input is
// the command line.
#include "FuzzInput.h"
#include "MaterialPath.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string commandLine(reinterpret_cast<const char*>(data), size);
    const std::string path = SilentConfiguration::MaterialPath(commandLine);

    // A found value is the rest of an argument "path=value" that is not the
    // first: in the command line with every '*' and every TAB outside quotes
    // read as a blank, it follows " path=" and ends at a blank or at the end.
    // It holds no '=' (the argument cut into exactly two pieces), no '*' and
    // no control byte.
    std::string blanked = commandLine;
    bool quoted = false;
    for (char& c : blanked) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '*' || (c == '\t' && !quoted))
            c = ' ';
    }
    if (!path.empty()) {
        FUZZ_REQUIRE((blanked + ' ').find(" path=" + path + ' ') != std::string::npos);
        FUZZ_REQUIRE(path.find('=') == std::string::npos && path.find('*') == std::string::npos);
        FUZZ_REQUIRE(std::none_of(path.begin(), path.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x01 && static_cast<unsigned char>(c) <= 0x1F;
        }));
    }
    if (blanked.find(" path=") == std::string::npos)
        FUZZ_REQUIRE(path.empty());

    // With the quotes balanced, an argument appended at the end is a whole
    // argument of its own and, being the last `path`, wins.
    if (std::count(commandLine.begin(), commandLine.end(), '"') % 2 == 0) {
        FUZZ_REQUIRE(SilentConfiguration::MaterialPath(commandLine + " path=D:\\x") == "D:\\x");
        FUZZ_REQUIRE(SilentConfiguration::MaterialPath(commandLine + " path=").empty());
        FUZZ_REQUIRE(SilentConfiguration::MaterialPath(commandLine + " other=1") == path);
    }

    // A plain value, given as the one option, comes back byte for byte.
    if (!path.empty() && path.find_first_of(" \"") == std::string::npos)
        FUZZ_REQUIRE(SilentConfiguration::MaterialPath("setup.exe path=" + path) == path);
    return 0;
}
