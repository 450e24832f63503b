#include "MaterialPath.h"

#include "TextRanges.h"

#include <utility>

namespace AdvancedEntrySilent {
namespace {

using NStringTool::Ranges::Range;

// A TAB outside double quotes separates arguments as a blank does; inside
// quotes it stays, and the value that holds it is refused below. `line` has
// room for the command line.
void TabsOutsideQuotesAsBlanks(TextView commandLine, Text& line)
{
    line.clear();
    bool quoted = false;
    for (const char c : commandLine) {
        if (c == '"')
            quoted = !quoted;
        static_cast<void>(line.Append(c == '\t' && !quoted ? ' ' : c));
    }
}

// Calls visit(index, argument) for each argument of `line` in order, the
// argument written into `scratch` (room for `line`), until visit returns
// false.
template <class Visit>
void ForEachArgument(const Text& line, Text& scratch, Visit visit)
{
    std::size_t index = 0;
    NStringTool::Ranges::ForEachQuotedPiece(line.data(), line.size(), ' ', '"', [&](Range piece) {
        scratch.SetSize(NStringTool::Ranges::CopyQuotedPiece(line.data(), piece, ' ', scratch.data()));
        return visit(index++, scratch.view());
    });
}

// The working texts of a command line's reading, each with room for the
// whole line, so that nothing after their reservation needs memory.
struct Reading {
    Text Line;
    Text Argument;
    Text Unquoted;

    bool Reserve(std::size_t size) { return Line.Reserve(size) && Argument.Reserve(size) && Unquoted.Reserve(size); }
};

bool HoldsControlByte(TextView value)
{
    for (const char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x01 && byte <= 0x1F)
            return true;
    }
    return false;
}

// The value of "path=VALUE" with exactly one '=', or false.
bool PathValue(TextView text, TextView& value)
{
    Range pieces[2] = {};
    std::size_t count = 0;
    NStringTool::Ranges::ForEachPiece(text.data(), text.size(), '=', [&](Range piece) {
        if (count < 2)
            pieces[count] = piece;
        return ++count <= 2;
    });
    if (count != 2 || text.Part(pieces[0].offset, pieces[0].size) != TextView("path"))
        return false;
    value = text.Part(pieces[1].offset, pieces[1].size);
    return !HoldsControlByte(value);
}

// Windows' rules for quotes (UnquotedArgument) into `text`, which has room
// for `argument`: the result is never longer.
void Unquote(TextView argument, Text& text, LeadByteTest leadByte)
{
    text.clear();
    bool held = true;
    std::size_t i = 0;
    while (i < argument.size()) {
        const bool pair = leadByte && i + 1 < argument.size() && argument[i + 1] != '"' &&
                          leadByte(static_cast<unsigned char>(argument[i]));
        if (pair) {
            held = held && text.Append(argument.Part(i, 2));
            i += 2;
        } else if (argument[i] == '\\') {
            std::size_t count = 0;
            while (i + count < argument.size() && argument[i + count] == '\\')
                ++count;
            i += count;
            if (i < argument.size() && argument[i] == '"') {
                held = held && text.Append(count / 2, '\\');
                if (count % 2 == 1)
                    held = held && text.Append('"');
                ++i;
            } else {
                held = held && text.Append(count, '\\');
            }
        } else if (argument[i] == '"') {
            ++i;
        } else {
            held = held && text.Append(argument[i++]);
        }
    }
    static_cast<void>(held);  // the room is reserved
}

// The argument's text as the path option reads it: the argument itself, or
// its unquoted form in `unquoted`.
TextView OptionText(TextView argument, LeadByteTest leadByte, Text& unquoted)
{
    if (argument.empty() || argument[0] != '"')
        return argument;
    Unquote(argument, unquoted, leadByte);
    return unquoted.view();
}

bool MeantAsPathOption(TextView text)
{
    if (text.size() < 5 || text[4] != '=')
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if ((text[i] | 0x20) != "path"[i])
            return false;
    return true;
}

}  // namespace

bool CommandLineArguments(TextView commandLine, List<Text>& arguments)
{
    Reading reading;
    List<Text> found;
    if (!reading.Reserve(commandLine.size()))
        return false;
    TabsOutsideQuotesAsBlanks(commandLine, reading.Line);
    bool held = true;
    ForEachArgument(reading.Line, reading.Argument, [&](std::size_t, TextView argument) {
        Text copy;
        held = copy.Assign(argument) && found.Append(std::move(copy));
        return held;
    });
    if (!held)
        return false;
    arguments = std::move(found);
    return true;
}

bool UnquotedArgument(TextView argument, Text& text, LeadByteTest leadByte)
{
    Text unquoted;
    if (!unquoted.Reserve(argument.size()))
        return false;
    Unquote(argument, unquoted, leadByte);
    text = std::move(unquoted);
    return true;
}

Found MaterialPathOption(TextView commandLine, Text& value, LeadByteTest leadByte)
{
    Reading reading;
    Text materialPath;
    if (!reading.Reserve(commandLine.size()) || !materialPath.Reserve(commandLine.size()))
        return Found::NoMemory;
    TabsOutsideQuotesAsBlanks(commandLine, reading.Line);
    bool set = false;
    ForEachArgument(reading.Line, reading.Argument, [&](std::size_t index, TextView argument) {
        TextView path;
        if (index > 0 && PathValue(OptionText(argument, leadByte, reading.Unquoted), path))
            set = materialPath.Assign(path);  // within the room reserved
        return true;
    });
    if (!set)
        return Found::No;
    value = std::move(materialPath);
    return Found::Yes;
}

Found RefusedPathOption(TextView commandLine, const char*& rule, LeadByteTest leadByte)
{
    Reading reading;
    if (!reading.Reserve(commandLine.size()))
        return Found::NoMemory;
    TabsOutsideQuotesAsBlanks(commandLine, reading.Line);
    const char* broken = nullptr;
    ForEachArgument(reading.Line, reading.Argument, [&](std::size_t index, TextView argument) {
        const TextView text = OptionText(argument, leadByte, reading.Unquoted);
        if (!MeantAsPathOption(text))
            return true;
        // PathValue's rules, one by one, so that the first broken is named.
        if (index == 0)
            broken = "the first argument (the installer's own path) is never read";
        else if (!text.StartsWith("path"))
            broken = "the key is not lower case \"path\"";
        else if (text.Find('=', 5) != TextView::kNone)
            broken = "more than one '='";
        else if (const char* refused = RefusedPathValue(text.Part(5)))
            broken = refused;
        else {
            broken = nullptr;  // taken: MaterialPathOption has a value
            return false;
        }
        return true;
    });
    if (!broken)
        return Found::No;
    rule = broken;
    return Found::Yes;
}

const char* RefusedPathValue(TextView value)
{
    return HoldsControlByte(value) ? "a control byte in the value" : nullptr;
}

bool MaterialPath(TextView commandLine, Text& path, LeadByteTest leadByte)
{
    Text value;
    if (MaterialPathOption(commandLine, value, leadByte) == Found::NoMemory)
        return false;
    path = std::move(value);
    return true;
}

}  // namespace AdvancedEntrySilent
