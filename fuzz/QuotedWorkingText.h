// The quote-aware split's working text by its definition, shared by the
// split fuzz targets: every separator between an opening and a closing quote
// becomes '*'; the form cuts the working text at the separator and turns
// each '*' of the pieces back into it.
#pragma once

#include <string>

namespace FuzzReference {

constexpr char kPlaceholder = '*';

inline std::string QuotedWorkingText(const std::string& text, char separator, char quote)
{
    std::string working;
    bool inside = false;
    for (const char c : text) {
        if (c == quote)
            inside = !inside;
        working.push_back(inside && c == separator && c != quote ? kPlaceholder : c);
    }
    return working;
}

}  // namespace FuzzReference
