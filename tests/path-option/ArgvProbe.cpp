// Prints how a command line is cut into arguments, by Windows'
// CommandLineToArgvW and by the plug-in's path option, for the differential
// test. Reads the file named by its one argument: command lines separated by
// LF. For each it prints two lines:
//   "argv HEX,HEX,..."  CommandLineToArgvW's arguments
//   "ours HEX,HEX,..."  CommandLineArguments, each argument that begins with a
//                       double quote read by UnquotedArgument
// HEX is an argument's bytes in hexadecimal (nothing for an empty one). The
// bytes pass to CommandLineToArgvW as the characters U+0000 to U+00FF of the
// same values, so every byte comes back as it was: the cut depends only on
// blanks, TABs, backslashes and quotes. Exit code 0, or 2 when the file
// cannot be read.
#include "MaterialPath.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

void PrintArguments(const char* label, const std::vector<std::string>& arguments)
{
    std::string line = label;
    line += ' ';
    for (std::size_t i = 0; i < arguments.size(); ++i)
        line += (i ? "," : "") + Hex(arguments[i]);
    std::puts(line.c_str());
}

std::vector<std::string> WindowsArguments(const std::string& commandLine)
{
    std::wstring wide;
    for (const char c : commandLine)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(wide.c_str(), &count);
    if (!argv)
        return arguments;
    for (int i = 0; i < count; ++i) {
        std::string bytes;
        for (const wchar_t* w = argv[i]; *w; ++w)
            bytes += static_cast<char>(*w & 0xFF);
        arguments.push_back(bytes);
    }
    LocalFree(argv);
    return arguments;
}

std::vector<std::string> OurArguments(const std::string& commandLine)
{
    std::vector<std::string> arguments = AdvancedEntrySilent::CommandLineArguments(commandLine);
    for (std::string& argument : arguments)
        if (!argument.empty() && argument[0] == '"')
            argument = AdvancedEntrySilent::UnquotedArgument(argument);
    return arguments;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return 2;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string commandLine = text.substr(start, end - start);
        PrintArguments("argv", WindowsArguments(commandLine));
        PrintArguments("ours", OurArguments(commandLine));
        start = end + 1;
    }
    return 0;
}
