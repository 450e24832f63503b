#include "Report.h"

#include <windows.h>

namespace AdvancedEntrySilent {

void Report(const char* product, const char* function, const Verdict& verdict) noexcept
{
    Text line;
    if (OutcomeLine(product, ProductVersion(), function, verdict, line)) {
        OutputDebugStringA(line.c_str());
        return;
    }
    char head[256];
    OutcomeLineHead(product, ProductVersion(), function, verdict.Outcome, head, sizeof head);
    OutputDebugStringA(head);
}

const char* ProductVersion()
{
    return ADVANCEDENTRYSILENT_VERSION;
}

}  // namespace AdvancedEntrySilent
