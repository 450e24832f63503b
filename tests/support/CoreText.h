// Test-only: the core's own text types (Text.h) as standard strings, so that
// tests build and compare text with std::string; and GoogleTest printers for
// them, so that a failed comparison shows the text, not its bytes. Portable.
#pragma once

#include "Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace TestSupport {

inline std::string AsString(AdvancedEntrySilent::TextView text)
{
    return std::string(text.data(), text.size());
}

inline std::wstring AsWide(AdvancedEntrySilent::WideView text)
{
    return std::wstring(text.data(), text.size());
}

inline std::optional<std::string> AsOptional(const std::optional<AdvancedEntrySilent::TextView>& text)
{
    if (!text)
        return std::nullopt;
    return AsString(*text);
}

inline std::vector<std::string> AsStrings(const AdvancedEntrySilent::List<AdvancedEntrySilent::Text>& texts)
{
    std::vector<std::string> strings;
    for (const AdvancedEntrySilent::Text& text : texts)
        strings.push_back(AsString(text));
    return strings;
}

// A lookup's answer as an optional: nullopt for Found::No. These tests never
// run out of memory, so Found::NoMemory fails the test (and gives nullopt).
// Make the lookup first, in a statement of its own: as an argument beside
// `answer`, it may run after the view of the answer was taken.
inline std::optional<std::string> IfFound(AdvancedEntrySilent::Found found, AdvancedEntrySilent::TextView answer)
{
    if (found == AdvancedEntrySilent::Found::NoMemory)
        ADD_FAILURE() << "out of memory";
    if (found != AdvancedEntrySilent::Found::Yes)
        return std::nullopt;
    return AsString(answer);
}

}  // namespace TestSupport

// Found by argument-dependent lookup when GoogleTest prints a value.
namespace AdvancedEntrySilent {

inline void PrintTo(TextView text, std::ostream* out)
{
    *out << ::testing::PrintToString(TestSupport::AsString(text));
}

inline void PrintTo(WideView text, std::ostream* out)
{
    *out << ::testing::PrintToString(TestSupport::AsWide(text));
}

inline void PrintTo(const Text& text, std::ostream* out)
{
    PrintTo(text.view(), out);
}

inline void PrintTo(const WideText& text, std::ostream* out)
{
    PrintTo(text.view(), out);
}

inline void PrintTo(Found found, std::ostream* out)
{
    *out << (found == Found::Yes ? "Found::Yes" : found == Found::No ? "Found::No" : "Found::NoMemory");
}

}  // namespace AdvancedEntrySilent
