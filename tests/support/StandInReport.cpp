/*
 * Splits printed output into lines and filters them by prefix, keeping their order.
 */
#include "StandInReport.h"

#include <sstream>

namespace TestSupport {

std::vector<std::string> ReportLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // getline strips only the line feed, so "a\r\n" arrives here as "a\r".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ReportCalls(const std::string& output)
{
    std::vector<std::string> calls;
    for (const std::string& line : ReportLines(output)) {
        // Searching backwards from position 0 can match only at the line's start.
        if (line.rfind("asked ", 0) == 0 || line.rfind("handed ", 0) == 0 || line.rfind("result: ", 0) == 0)
            calls.push_back(line);
    }
    return calls;
}

}  // namespace TestSupport
