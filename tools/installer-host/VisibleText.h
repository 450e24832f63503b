// How the stand-in shows texts: between square brackets, with CR, LF and TAB
// (and every other byte outside 0x20..0x7E) made visible as <CR>, <LF>,
// <TAB> and <xx>.
#pragma once

#include <string>

namespace InstallerHost {

std::string Visible(const std::string& bytes);
// "null" for a null text, else Visible of it.
std::string VisibleOrNull(const char* text);

}  // namespace InstallerHost
