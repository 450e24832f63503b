/*
 * Keeps the answer in a function-local static, so the export lookup runs once per process.
 */
#include "Wine.h"

#include <windows.h>

namespace TestSupport {

bool UnderWine()
{
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

}  // namespace TestSupport
