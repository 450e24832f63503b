// The lines a plug-in tells with OutputDebugStringA, caught inside the
// stand-in's own process.
#pragma once

#include <string>
#include <vector>

namespace InstallerHost {

// While an object lives, every OutputDebugStringA text of this process is
// recorded as well. OutputDebugStringA raises the exception
// DBG_PRINTEXCEPTION_C for a debugger (Windows and Wine alike); a vectored
// handler sees it, copies the text and lets it go on, so that DebugView still
// gets it. A debugger attached to the process takes the exception before the
// handler does; then nothing is recorded. One object at a time; not for use
// from several threads.
class DebugOutputCatcher {
public:
    DebugOutputCatcher();
    ~DebugOutputCatcher();
    DebugOutputCatcher(const DebugOutputCatcher&) = delete;
    DebugOutputCatcher& operator=(const DebugOutputCatcher&) = delete;

    // False when the handler could not be installed.
    bool Installed() const { return handler_ != nullptr; }
    // The texts so far, in the order told, each without its NUL.
    const std::vector<std::string>& Lines() const;

private:
    void* handler_ = nullptr;
};

}  // namespace InstallerHost
