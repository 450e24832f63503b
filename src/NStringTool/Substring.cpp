// Pieces of a string by mark or count, comparison, and the umlaut stand-ins.
#include "NStringTool.h"

#include "ByteCount.h"

#include <stdexcept>

namespace NStringTool {
namespace {

// The count as a length within the text; a negative count exceeds every length.
std::size_t CheckedCount(const std::string& text, int count, const char* what)
{
    if (!detail::CountFits(count, text.size()))
        throw std::out_of_range(what);
    return static_cast<std::size_t>(count);
}

}  // namespace

std::string RemoveExtension(const std::string& text)
{
    return Cut(text, '.');
}

std::string Cut(const std::string& text, char mark)
{
    const std::size_t at = text.rfind(mark);
    if (at == std::string::npos)
        return text;
    return text.substr(0, at);
}

std::string First(const std::string& text, int count)
{
    const std::size_t skip = CheckedCount(text, count, "NStringTool::First: count exceeds the length");
    return text.substr(skip);
}

std::string Last(const std::string& text, int count)
{
    const std::size_t keep = CheckedCount(text, count, "NStringTool::Last: count exceeds the length");
    return text.substr(text.size() - keep);
}

bool CompareStrings(const std::string& left, const std::string& right, bool /*flag*/)
{
    // c_str() ends both at their first NUL, or at the terminator after the end.
    const char* l = left.c_str();
    const char* r = right.c_str();
    for (;; ++l, ++r) {
        if (*l == '\0')
            return *r == '\0';
        if (*r == '\0')
            return true;
        if (*l != *r)
            return static_cast<signed char>(*l) < static_cast<signed char>(*r);
    }
}

std::string FilterUmlaut(const std::string& text)
{
    return text;
}

void RemoveUmlaut(char* /*buffer*/, bool /*flag*/)
{
}

}  // namespace NStringTool
