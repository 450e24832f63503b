// index.dat read back (ConfigFile.h), in an object of its own: the DLLs
// that only write it do not link it.
#include "ConfigFile.h"


namespace AdvancedEntrySilent {

IndexFileError ParseIndexFile(TextView bytes, IndexFileValues& values)
{
    values = IndexFileValues();
    if (bytes.size() > kMaxIndexFileBytes)
        return IndexFileError::TooLarge;
    if (!bytes.EndsWith("\r\n"))
        return IndexFileError::NoLineEnd;

    IndexFileValues found;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // A CR LF is found: the file ends with one.
        std::size_t end = bytes.Find('\r', start);
        while (bytes[end + 1] != '\n')
            end = bytes.Find('\r', end + 1);
        const TextView line = bytes.Part(start, end - start);
        start = end + 2;
        const std::size_t tab = line.Find('\t');
        if (tab == TextView::kNone)
            continue;
        const TextView key = line.Part(0, tab);
        const TextView value = line.Part(tab + 1);
        if (key == TextView(kClientModeKey))
            found.ClientMode = value;
        else if (key == TextView(kMaterialPathKey))
            found.MaterialPath = value;
    }
    values = std::move(found);
    return IndexFileError::None;
}

TextView WithoutSurroundingQuotes(TextView value)
{
    if (value.size() >= 2 && value[0] == '"' && value.back() == '"')
        return value.Part(1, value.size() - 2);
    return value;
}

}  // namespace AdvancedEntrySilent
