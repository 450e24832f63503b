#include "VisibleText.h"

#include <cstdio>

namespace InstallerHost {

std::string Visible(const std::string& bytes)
{
    std::string shown = "[";
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            shown += "<CR>";
        } else if (c == '\n') {
            shown += "<LF>";
        } else if (c == '\t') {
            shown += "<TAB>";
        } else if (byte < 0x20 || byte > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    shown += ']';
    return shown;
}

std::string VisibleOrNull(const char* text)
{
    return text ? Visible(text) : "null";
}

}  // namespace InstallerHost
