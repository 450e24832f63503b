// index.dat read back (ConfigFile.h), in an object of its own: the DLLs
// that only write it do not link it.
#include "ConfigFile.h"

#include <utility>

namespace AdvancedEntrySilent {

IndexFileError ParseIndexFile(std::string_view bytes, IndexFileValues& values)
{
    values = IndexFileValues();
    if (bytes.size() > kMaxIndexFileBytes)
        return IndexFileError::TooLarge;
    constexpr std::string_view kLineEnd = "\r\n";
    if (bytes.size() < kLineEnd.size() || bytes.substr(bytes.size() - kLineEnd.size()) != kLineEnd)
        return IndexFileError::NoLineEnd;

    IndexFileValues found;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find(kLineEnd, start);  // found: the file ends with one
        const std::string_view line = bytes.substr(start, end - start);
        start = end + kLineEnd.size();
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, tab);
        const std::string_view value = line.substr(tab + 1);
        if (key == kClientModeKey)
            found.ClientMode = std::string(value);
        else if (key == kMaterialPathKey)
            found.MaterialPath = std::string(value);
    }
    values = std::move(found);
    return IndexFileError::None;
}

std::string_view WithoutSurroundingQuotes(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace AdvancedEntrySilent
