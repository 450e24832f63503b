/*
 * Builds the outcome line and hands it to the debugger; an exception while building it ends here,
 * since leaving a noexcept function would terminate the process.
 */
#include "Report.h"

#include <windows.h>

#include <string>

namespace AdvancedEntrySilent {

void Report(const char* product, const char* function, const Verdict& verdict) noexcept
{
    try {
        const std::string line = OutcomeLine(product, ProductVersion(), function, verdict);
        OutputDebugStringA(line.c_str());
    } catch (...) {
    }
}

const char* ProductVersion()
{
    return ADVANCEDENTRYSILENT_VERSION;
}

}  // namespace AdvancedEntrySilent
