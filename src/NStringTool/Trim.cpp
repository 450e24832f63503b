// Trimming against a set of bytes, and blanks.
#include "NStringTool.h"

namespace NStringTool {

std::string Trim(std::string text, const char* set)
{
    const std::size_t first = text.find_first_not_of(set);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(set);
    text.erase(last + 1);
    text.erase(0, first);
    return text;
}

std::string TrimValid(std::string text, const char* set)
{
    const std::size_t first = text.find_first_of(set);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_of(set);
    text.erase(last + 1);
    text.erase(0, first);
    return text;
}

int Trim(std::vector<std::string>& list, const char* set)
{
    for (std::string& entry : list)
        entry = Trim(entry, set);
    return static_cast<int>(list.size());
}

int TrimValid(std::vector<std::string>& list, const char* set)
{
    for (std::string& entry : list)
        entry = TrimValid(entry, set);
    return static_cast<int>(list.size());
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

std::string RemoveBlanks(const std::string& text)
{
    std::size_t first = 0;
    while (first < text.size() && IsSpace(text[first]))
        ++first;
    if (first == text.size())
        return text;  // empty, or blanks only: unchanged
    std::size_t end = text.size();
    while (IsSpace(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

}  // namespace NStringTool
