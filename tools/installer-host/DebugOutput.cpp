#include "DebugOutput.h"

#include <windows.h>

namespace InstallerHost {
namespace {

// DBG_PRINTEXCEPTION_C of ntstatus.h, which MinGW's headers do not name in
// every version. Its arguments: the text's length with its NUL, the text.
constexpr DWORD kPrintException = 0x40010006;

std::vector<std::string> g_lines;

// `length` counts the NUL; a text is never trusted to be terminated.
void Record(ULONG_PTR length, ULONG_PTR address)
{
    const char* text = reinterpret_cast<const char*>(address);
    if (!text || length == 0)
        return;
    std::string line(text, static_cast<std::size_t>(length));
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos)
        line.resize(nul);
    g_lines.push_back(std::move(line));
}

LONG __stdcall CatchPrintException(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* record = pointers ? pointers->ExceptionRecord : nullptr;
    if (!record)
        return EXCEPTION_CONTINUE_SEARCH;
    try {
        if (record->ExceptionCode == kPrintException && record->NumberParameters >= 2)
            Record(record->ExceptionInformation[0], record->ExceptionInformation[1]);
    } catch (...) {
        // Out of memory: the line is lost, the call goes on.
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

DebugOutputCatcher::DebugOutputCatcher()
{
    g_lines.clear();
    handler_ = AddVectoredExceptionHandler(1, CatchPrintException);
}

DebugOutputCatcher::~DebugOutputCatcher()
{
    if (handler_)
        RemoveVectoredExceptionHandler(handler_);
}

const std::vector<std::string>& DebugOutputCatcher::Lines() const
{
    return g_lines;
}

}  // namespace InstallerHost
