// Prints how a command line is cut into arguments, by Windows'
// CommandLineToArgvW and by the plug-in's path option, for the differential
// test. Reads the file named by its last argument: command lines separated by
// LF. For each it prints two lines:
//   "argv HEX,HEX,..."  CommandLineToArgvW's arguments
//   "ours HEX,HEX,..."  CommandLineArguments, each argument that begins with a
//                       double quote read by UnquotedArgument
// HEX is an argument's bytes in hexadecimal (nothing for an empty one). The
// bytes pass to CommandLineToArgvW as the characters U+0000 to U+00FF of the
// same values, so every byte comes back as it was: the cut depends only on
// blanks, TABs, backslashes and quotes. With "--ansi" before the file, the
// lines are text of the ANSI code page instead, as a process gets its
// command line: CommandLineToArgvW reads them converted to UTF-16 and its
// arguments are converted back, and ours are read by the characters of that
// code page (IsDBCSLeadByte), as the plug-in reads them. Exit code 0, or 2
// when the file cannot be read (or memory runs out).
#include "MaterialPath.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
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

std::wstring WideFromAnsi(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int size = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, &wide[0], static_cast<int>(wide.size()));
    return wide;
}

std::string AnsiFromWide(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, &text[0], size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size - 1));
    return text;
}

std::vector<std::string> WindowsArguments(const std::string& commandLine, bool ansi)
{
    std::wstring wide;
    if (ansi) {
        wide = WideFromAnsi(commandLine);
    } else {
        for (const char c : commandLine)
            wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(wide.c_str(), &count);
    if (!argv)
        return arguments;
    for (int i = 0; i < count; ++i) {
        std::string bytes;
        if (ansi) {
            bytes = AnsiFromWide(argv[i]);
        } else {
            for (const wchar_t* w = argv[i]; *w; ++w)
                bytes += static_cast<char>(*w & 0xFF);
        }
        arguments.push_back(bytes);
    }
    LocalFree(argv);
    return arguments;
}

bool AnsiLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

[[noreturn]] void OutOfMemory()
{
    std::fputs("argv-probe: out of memory\n", stderr);
    std::exit(2);
}

std::vector<std::string> OurArguments(const std::string& commandLine, bool ansi)
{
    AdvancedEntrySilent::List<AdvancedEntrySilent::Text> cut;
    if (!AdvancedEntrySilent::CommandLineArguments(commandLine, cut))
        OutOfMemory();
    std::vector<std::string> arguments;
    for (const AdvancedEntrySilent::Text& argument : cut) {
        if (argument.empty() || argument[0] != '"') {
            arguments.emplace_back(argument.data(), argument.size());
            continue;
        }
        AdvancedEntrySilent::Text unquoted;
        if (!AdvancedEntrySilent::UnquotedArgument(argument, unquoted, ansi ? AnsiLeadByte : nullptr))
            OutOfMemory();
        arguments.emplace_back(unquoted.data(), unquoted.size());
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool ansi = argc == 3 && std::string(argv[1]) == "--ansi";
    if (argc != 2 && !ansi)
        return 2;
    std::ifstream in(argv[argc - 1], std::ios::binary);
    if (!in)
        return 2;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string commandLine = text.substr(start, end - start);
        PrintArguments("argv", WindowsArguments(commandLine, ansi));
        PrintArguments("ours", OurArguments(commandLine, ansi));
        start = end + 1;
    }
    return 0;
}
