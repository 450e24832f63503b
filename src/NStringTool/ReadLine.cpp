// Reading a line of text with either line-end convention.
#include "NStringTool.h"

#include <algorithm>
#include <fstream>

namespace NStringTool {

// std::getline scans the stream's buffer in blocks; only its end-of-file
// state differs from reading one character at a time: having extracted
// something before the end, it sets eof alone, where the last get() would
// have set eof and fail. A stream that failed for another reason makes
// getline set fail at once, so the call always ends.
int ReadLine(std::ifstream& stream, std::string* line)
{
    line->clear();  // getline leaves the string alone when the stream is not good
    std::getline(stream, *line);
    if (stream.eof())
        stream.setstate(std::ios_base::failbit);
    const std::size_t cr = line->find('\r');
    if (cr != std::string::npos)
        line->erase(std::remove(line->begin() + static_cast<std::ptrdiff_t>(cr), line->end(), '\r'), line->end());
    return 1;
}

}  // namespace NStringTool
