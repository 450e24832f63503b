// The hexadecimal spelling that reader-probe prints its values in and the
// round-trip test expects: four digits per UTF-16 unit, two per byte.
#pragma once

#include <cstdio>
#include <string>

inline std::string Hex(const std::wstring& text)
{
    std::string hex;
    char unit[8];
    for (wchar_t c : text) {
        std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(c));
        hex += unit;
    }
    return hex;
}

inline std::string Hex(const std::string& bytes)
{
    std::string hex;
    char unit[4];
    for (char c : bytes) {
        std::snprintf(unit, sizeof unit, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        hex += unit;
    }
    return hex;
}
