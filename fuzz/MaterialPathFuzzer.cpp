// The silent entry's scan of the command line for `path=`. The whole input is
// the command line; a second use of it is a value to pass in both forms.
#include "FuzzInput.h"
#include "MaterialPath.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

namespace {

using AdvancedEntrySilent::Found;
using AdvancedEntrySilent::LeadByteTest;
using AdvancedEntrySilent::Text;

// The scan's calls as std::string functions. The inputs are small: a call
// that reports no memory is a fault.
std::string MaterialPath(const std::string& commandLine, LeadByteTest leadByte = nullptr)
{
    Text path;
    FUZZ_REQUIRE(AdvancedEntrySilent::MaterialPath(commandLine, path, leadByte));
    return std::string(path.data(), path.size());
}

std::optional<std::string> MaterialPathOption(const std::string& commandLine, LeadByteTest leadByte = nullptr)
{
    Text value;
    const Found found = AdvancedEntrySilent::MaterialPathOption(commandLine, value, leadByte);
    FUZZ_REQUIRE(found != Found::NoMemory);
    if (found != Found::Yes)
        return std::nullopt;
    return std::string(value.data(), value.size());
}

std::optional<std::string> RefusedPathOption(const std::string& commandLine, LeadByteTest leadByte = nullptr)
{
    const char* rule = nullptr;
    const Found found = AdvancedEntrySilent::RefusedPathOption(commandLine, rule, leadByte);
    FUZZ_REQUIRE(found != Found::NoMemory);
    if (found != Found::Yes)
        return std::nullopt;
    FUZZ_REQUIRE(rule != nullptr);
    return std::string(rule);
}

bool IsControl(char c)
{
    return static_cast<unsigned char>(c) >= 0x01 && static_cast<unsigned char>(c) <= 0x1F;
}

// One argument quoted as a whole, as launchers that build a command line from
// a list write it: in double quotes, with every run of backslashes before the
// closing quote doubled. `text` holds no double quote.
std::string QuotedWhole(const std::string& text)
{
    std::string quoted = "\"" + text;
    const std::size_t kept = text.find_last_not_of('\\');
    const std::size_t trailing = text.size() - (kept == std::string::npos ? 0 : kept + 1);
    quoted.append(trailing, '\\');
    return quoted + '"';
}

// Shift JIS (code page 932) lead bytes, as IsDBCSLeadByte gives them there.
bool ShiftJisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string commandLine(reinterpret_cast<const char*>(data), size);
    const std::string path = MaterialPath(commandLine);

    // A found value comes from an argument after the first. In the command
    // line with every '*' and every TAB outside quotes read as a blank, it
    // either follows " path=" and ends at a blank or at the end (the plain
    // form), or a quoted argument begins after a blank (the form quoted as a
    // whole). It holds no '=' (the argument has exactly one), no '*' and no
    // control byte.
    std::string blanked = commandLine;
    bool quoted = false;
    for (char& c : blanked) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '*' || (c == '\t' && !quoted))
            c = ' ';
    }
    const bool plainOption = blanked.find(" path=") != std::string::npos;
    const bool quotedArgument = blanked.find(" \"") != std::string::npos;
    if (!path.empty()) {
        FUZZ_REQUIRE(quotedArgument || (blanked + ' ').find(" path=" + path + ' ') != std::string::npos);
        FUZZ_REQUIRE(path.find('=') == std::string::npos && path.find('*') == std::string::npos);
        FUZZ_REQUIRE(std::none_of(path.begin(), path.end(), IsControl));
    }
    if (!plainOption && !quotedArgument)
        FUZZ_REQUIRE(path.empty());

    // With the quotes balanced, an argument appended at the end is a whole
    // argument of its own and, being the last `path`, wins, in either form.
    if (std::count(commandLine.begin(), commandLine.end(), '"') % 2 == 0) {
        FUZZ_REQUIRE(MaterialPath(commandLine + " path=D:\\x") == "D:\\x");
        FUZZ_REQUIRE(MaterialPath(commandLine + " path=").empty());
        FUZZ_REQUIRE(MaterialPath(commandLine + " \"path=D:\\a b\\\\\"") == "D:\\a b\\");
        FUZZ_REQUIRE(MaterialPath(commandLine + " \"path=\"").empty());
        FUZZ_REQUIRE(MaterialPath(commandLine + " other=1") == path);
        FUZZ_REQUIRE(MaterialPath(commandLine + " \"other=a b\"") == path);
    }

    // Only an argument that reads "path=" in some letter case is said to be
    // refused, and only when no option was taken. Reading a quoted argument
    // removes quotes and halves runs of backslashes, never all of them, so the
    // command line without its quotes holds "path=" in that letter case.
    if (const std::optional<std::string> rule = RefusedPathOption(commandLine)) {
        FUZZ_REQUIRE(!rule->empty());
        std::string folded;
        for (const char c : commandLine)
            if (c != '"')
                folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        FUZZ_REQUIRE(folded.find("path=") != std::string::npos);
        FUZZ_REQUIRE(!MaterialPathOption(commandLine));
    }

    // A plain value, given as the one option, comes back byte for byte.
    if (!path.empty() && path.find_first_of(" \"") == std::string::npos)
        FUZZ_REQUIRE(MaterialPath("setup.exe path=" + path) == path);

    // The input as a value (without the bytes no path holds): quoted as a
    // whole it comes back byte for byte, and it is the same value as the
    // plain form with each blank written as '*'.
    std::string value;
    for (const char c : commandLine)
        if (!IsControl(c) && c != '\0' && c != '=' && c != '"' && c != '*')
            value += c;
    FUZZ_REQUIRE(MaterialPath("setup.exe " + QuotedWhole("path=" + value)) == value);
    std::string starred = value;
    std::replace(starred.begin(), starred.end(), ' ', '*');
    FUZZ_REQUIRE(MaterialPath("setup.exe path=" + starred) == value);

    // Read by characters of a DBCS code page: a line of ASCII reads as it
    // does byte by byte, and a value ending in a character whose trail byte
    // is 0x5C (表, 0x95 0x5C) comes back whole, the closing quote removed.
    const bool ascii = std::all_of(commandLine.begin(), commandLine.end(), IsAscii);
    if (ascii) {
        FUZZ_REQUIRE(MaterialPathOption(commandLine, ShiftJisLeadByte) ==
                     MaterialPathOption(commandLine));
        FUZZ_REQUIRE(RefusedPathOption(commandLine, ShiftJisLeadByte) ==
                     RefusedPathOption(commandLine));
    }
    std::string asciiValue;
    std::copy_if(value.begin(), value.end(), std::back_inserter(asciiValue), IsAscii);
    const std::string table = asciiValue + "\x95\x5C";
    FUZZ_REQUIRE(MaterialPath("setup.exe \"path=" + table + "\"", ShiftJisLeadByte) == table);
    return 0;
}
