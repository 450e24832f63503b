// Test helper: NSIS's stack as a plug-in function receives it, built and read
// back by a test. Each entry is one GlobalAlloc block: the next pointer, then
// string_size characters of char (an ANSI installer) or UTF-16 (a Unicode
// one), NUL-terminated.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace TestSupport {

struct NsisEntry {
    NsisEntry* Next;
};
// void __cdecl f(HWND parent, int string_size, TCHAR* variables, stack_t** stacktop, extra_parameters* extra)
using NsisFunction = void(__cdecl*)(HWND, int, void*, NsisEntry**, void*);

// A stack of one character size (1 or 2 bytes), freed whole at the end.
class NsisFakeStack {
public:
    NsisFakeStack(std::size_t charSize, int stringSize) : charSize_(charSize), stringSize_(stringSize) {}
    ~NsisFakeStack();
    NsisFakeStack(const NsisFakeStack&) = delete;
    NsisFakeStack& operator=(const NsisFakeStack&) = delete;

    // Pushes an ASCII text, as NSIS pushes a plug-in's arguments.
    void Push(const std::string& ascii);
    // Pushes a text: `wide` as UTF-16 on a two-byte stack, `ansi` (its
    // spelling in the ANSI code page) on a one-byte one.
    void Push(const std::wstring& wide, const std::string& ansi);
    // The texts from the top down (ASCII; other characters as '?').
    std::vector<std::string> Texts() const;
    // The texts from the top down as UTF-16 (a one-byte stack's read by the
    // ANSI code page).
    std::vector<std::wstring> WideTexts() const;
    void Call(NsisFunction function) { function(nullptr, stringSize_, nullptr, &top_, nullptr); }

private:
    void PushUnits(const std::vector<unsigned>& units);
    std::vector<std::vector<unsigned>> Units() const;

    std::size_t charSize_;
    int stringSize_;
    NsisEntry* top_ = nullptr;
};

}  // namespace TestSupport
