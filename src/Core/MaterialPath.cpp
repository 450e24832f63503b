/*
 * Reads the `path` option out of a raw command line and can say why an argument that looks like it
 * was passed over. CommandLineArguments cuts the line, OptionText undoes the quoting of an
 * argument that starts with a quote, and PathValue decides whether the resulting text sets the
 * option. MaterialPathOption keeps the last value taken that way. RefusedPathOption walks the same
 * arguments but tests PathValue's rules separately, so a rule changed in one place has to be
 * changed in the other.
 */
#include "MaterialPath.h"

#include "NStringTool.h"

#include <algorithm>

namespace AdvancedEntrySilent {
namespace {

// A TAB outside double quotes separates arguments as a blank does; inside
// quotes it stays, and the value that holds it is refused below.
std::string TabsOutsideQuotesAsBlanks(std::string commandLine)
{
    bool quoted = false;
    for (char& c : commandLine) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '\t' && !quoted)
            c = ' ';
    }
    return commandLine;
}

bool HoldsControlByte(const std::string& value)
{
    // The zero byte and 0x7F lie outside the range and do not count.
    return std::any_of(value.begin(), value.end(), [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte >= 0x01 && byte <= 0x1F;
    });
}

// The value of "path=VALUE" with exactly one '=', or nullopt.
std::optional<std::string> PathValue(const std::string& text, std::vector<std::string>& pieces)
{
    // The caller reuses one vector for successive arguments; emptied here, its size tells of this
    // text alone.
    pieces.clear();
    NStringTool::Split(text, &pieces, '=');
    if (pieces.size() != 2 || pieces[0] != "path" || HoldsControlByte(pieces[1]))
        return std::nullopt;
    return std::move(pieces[1]);
}

// The argument's text as the path option reads it.
std::string OptionText(const std::string& argument, LeadByteTest leadByte)
{
    // `path="D:\M"` begins with 'p', so its quotes stay in the value; `"path=D:\M"` begins with a
    // quote and is unquoted as a whole.
    return !argument.empty() && argument[0] == '"' ? UnquotedArgument(argument, leadByte) : argument;
}

bool MeantAsPathOption(const std::string& text)
{
    // The size test keeps text[4] in range; "path=" with an empty value is just long enough.
    if (text.size() < 5 || text[4] != '=')
        return false;
    // Setting bit 0x20 turns 'P' (0x50) into 'p' (0x70) and leaves 'p' as it is.
    for (std::size_t i = 0; i < 4; ++i)
        if ((text[i] | 0x20) != "path"[i])
            return false;
    return true;
}

}  // namespace

std::vector<std::string> CommandLineArguments(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    NStringTool::Split(TabsOutsideQuotesAsBlanks(commandLine), &arguments, ' ', '"');
    return arguments;
}

std::string UnquotedArgument(const std::string& argument, LeadByteTest leadByte)
{
    std::string text;
    std::size_t i = 0;
    while (i < argument.size()) {
        // A lead byte that ends the argument has no partner and is copied alone further down.
        const bool pair = leadByte && i + 1 < argument.size() && argument[i + 1] != '"' &&
                          leadByte(static_cast<unsigned char>(argument[i]));
        if (pair) {
            text.append(argument, i, 2);
            i += 2;
        } else if (argument[i] == '\\') {
            // Three backslashes before a quote give 3 / 2 = 1 backslash and, 3 being odd, a
            // literal quote; two give one backslash and the quote is dropped. At the argument's
            // end no quote follows, so a run there is kept whole.
            const std::size_t run = argument.find_first_not_of('\\', i);
            const std::size_t count = (run == std::string::npos ? argument.size() : run) - i;
            i += count;
            if (i < argument.size() && argument[i] == '"') {
                text.append(count / 2, '\\');
                if (count % 2 == 1)
                    text += '"';
                ++i;
            } else {
                text.append(count, '\\');
            }
        } else if (argument[i] == '"') {
            ++i;
        } else {
            text += argument[i++];
        }
    }
    return text;
}

std::optional<std::string> MaterialPathOption(const std::string& commandLine, LeadByteTest leadByte)
{
    const std::vector<std::string> arguments = CommandLineArguments(commandLine);
    std::optional<std::string> materialPath;
    std::vector<std::string> pieces;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // A refused argument leaves the earlier value standing: `path=A path=B=C` gives "A". An
        // empty value is still a value and replaces it.
        std::optional<std::string> value = PathValue(OptionText(arguments[i], leadByte), pieces);
        if (value)
            materialPath = std::move(value);
    }
    return materialPath;
}

std::optional<std::string> RefusedPathOption(const std::string& commandLine, LeadByteTest leadByte)
{
    const std::vector<std::string> arguments = CommandLineArguments(commandLine);
    std::optional<std::string> rule;
    // Starts at 0, where MaterialPathOption starts at 1, so that an option standing in the first
    // place can be reported.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string text = OptionText(arguments[i], leadByte);
        if (!MeantAsPathOption(text))
            continue;
        // PathValue's rules, one by one, so that the first broken is named.
        if (i == 0)
            rule = "the first argument (the installer's own path) is never read";
        else if (text.compare(0, 4, "path") != 0)
            rule = "the key is not lower case \"path\"";
        else if (text.find('=', 5) != std::string::npos)
            rule = "more than one '='";
        else if (std::optional<std::string> refused = RefusedPathValue(text.substr(5)))
            rule = std::move(refused);
        else
            return std::nullopt;  // taken: MaterialPathOption has a value
    }
    return rule;
}

std::optional<std::string> RefusedPathValue(const std::string& value)
{
    // PathValue uses the same test, so both refuse the same values.
    if (HoldsControlByte(value))
        return std::string("a control byte in the value");
    return std::nullopt;
}

std::string MaterialPath(const std::string& commandLine, LeadByteTest leadByte)
{
    return MaterialPathOption(commandLine, leadByte).value_or(std::string());
}

}  // namespace AdvancedEntrySilent
