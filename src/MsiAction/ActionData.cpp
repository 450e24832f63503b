#include "ActionData.h"

namespace MsiAction {
namespace {

using AdvancedEntrySilent::WideText;

constexpr std::size_t kMostDigits = 7;

}  // namespace

WideText JoinFields(const std::vector<WideText>& fields)
{
    WideText data;
    for (const WideText& field : fields) {
        const std::string length = std::to_string(field.size());
        data.append(length.begin(), length.end());
        data += L':';
        data += field;
    }
    return data;
}

std::optional<std::vector<WideText>> SplitFields(const WideText& data, std::size_t count)
{
    std::vector<WideText> fields;
    std::size_t at = 0;
    while (fields.size() < count) {
        std::size_t length = 0;
        std::size_t digits = 0;
        while (at < data.size() && data[at] >= L'0' && data[at] <= L'9' && digits < kMostDigits) {
            if (digits == 1 && length == 0)
                return std::nullopt;  // "0" stands alone
            length = length * 10 + static_cast<std::size_t>(data[at] - L'0');
            ++at;
            ++digits;
        }
        if (digits == 0 || at >= data.size() || data[at] != L':' || data.size() - at - 1 < length)
            return std::nullopt;
        ++at;
        fields.push_back(data.substr(at, length));
        at += length;
    }
    if (at != data.size())
        return std::nullopt;
    return fields;
}

std::string EscapedForFormatting(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '[' || c == ']' || c == '{' || c == '}') {
            escaped += "[\\";
            escaped += c;
            escaped += ']';
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace MsiAction
