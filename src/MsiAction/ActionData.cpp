#include "ActionData.h"

#include <utility>

namespace MsiAction {
namespace {

using AdvancedEntrySilent::Text;
using AdvancedEntrySilent::TextView;
using AdvancedEntrySilent::WideText;
using AdvancedEntrySilent::WideView;

constexpr std::size_t kMostDigits = 7;

std::size_t DigitsOf(std::size_t number)
{
    std::size_t digits = 1;
    while (number >= 10) {
        number /= 10;
        ++digits;
    }
    return digits;
}

bool IsBracket(char c)
{
    return c == '[' || c == ']' || c == '{' || c == '}';
}

// SplitFields, leaving the fields it took on failure.
bool SplitInto(WideView data, WideView* fields, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count; ++taken) {
        std::size_t length = 0;
        std::size_t digits = 0;
        while (at < data.size() && data[at] >= L'0' && data[at] <= L'9' && digits < kMostDigits) {
            if (digits == 1 && length == 0)
                return false;  // "0" stands alone
            length = length * 10 + static_cast<std::size_t>(data[at] - L'0');
            ++at;
            ++digits;
        }
        if (digits == 0 || at >= data.size() || data[at] != L':' || data.size() - at - 1 < length)
            return false;
        ++at;
        fields[taken] = data.Part(at, length);
        at += length;
    }
    return at == data.size();
}

}  // namespace

bool JoinFields(const WideView* fields, std::size_t count, WideText& data)
{
    const std::size_t most = static_cast<std::size_t>(-1) / 4;
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t field = DigitsOf(fields[i].size()) + 1 + fields[i].size();
        if (field > most - total)
            return false;
        total += field;
    }
    WideText joined;
    if (!joined.Reserve(total))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        wchar_t digits[24];
        std::size_t at = sizeof digits / sizeof digits[0];
        std::size_t length = fields[i].size();
        do {
            digits[--at] = static_cast<wchar_t>(L'0' + length % 10);
            length /= 10;
        } while (length != 0);
        // The room is there: none of these appends allocates.
        if (!joined.Append(WideView(digits + at, sizeof digits / sizeof digits[0] - at)) || !joined.Append(L':') ||
            !joined.Append(fields[i]))
            return false;
    }
    data = std::move(joined);
    return true;
}

bool SplitFields(WideView data, WideView* fields, std::size_t count)
{
    if (SplitInto(data, fields, count))
        return true;
    for (std::size_t i = 0; i < count; ++i)
        fields[i] = WideView();
    return false;
}

bool EscapedForFormatting(TextView text, Text& escaped)
{
    std::size_t brackets = 0;
    for (const char c : text)
        if (IsBracket(c))
            ++brackets;
    // Each bracket grows from one byte to four.
    if (brackets > (static_cast<std::size_t>(-1) / 4 - text.size()) / 3)
        return false;
    Text built;
    if (!built.Reserve(text.size() + 3 * brackets))
        return false;
    for (const char c : text) {
        // The room is there: none of these appends allocates.
        const bool appended = IsBracket(c) ? built.Append("[\\") && built.Append(c) && built.Append(']')
                                           : built.Append(c);
        if (!appended)
            return false;
    }
    escaped = std::move(built);
    return true;
}

}  // namespace MsiAction
