// The one line of debug output in which every adapter says how a call ended.
#pragma once

#include "Outcome.h"

namespace AdvancedEntrySilent {

// Sends OutcomeLine(product, <this build's version>, function, verdict)
// through OutputDebugStringA, for DebugView, a debugger, or Wine's
// warn+debugstr channel. Nothing is written to disk. When there is no memory
// for the line, its head is sent (OutcomeLineHead): the outcome word without
// the detail.
void Report(const char* product, const char* function, const Verdict& verdict) noexcept;

// This build's version, "1.2.0" for instance.
const char* ProductVersion();

}  // namespace AdvancedEntrySilent
