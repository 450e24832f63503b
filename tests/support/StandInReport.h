// Test helper: reads the report that the installer stand-in prints.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// The lines of `output`, each without its line break ("\n" or "\r\n"). Empty
// output gives no lines; a last line without a break counts.
std::vector<std::string> ReportLines(const std::string& output);

// The lines that tell what the plug-in did: those that start with "asked ",
// "handed " or "result: ", in their order. Empty when there are none.
std::vector<std::string> ReportCalls(const std::string& output);

}  // namespace TestSupport
