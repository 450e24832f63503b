/* An application built with an MSVC-style toolchain (clang --target=*-windows-msvc
 * and lld-link, no C runtime) that links the reader through
 * AdvancedEntrySilentReader.lib. Exits with 0 when the reader's version is
 * EXPECTED_MAJOR.EXPECTED_MINOR.EXPECTED_PATCH and a size query answers. */
#include "AdvancedEntrySilentReader.h"

__declspec(dllimport) void __stdcall ExitProcess(unsigned code);

void __cdecl ConsumerStart(void)
{
    unsigned major = 0, minor = 0, patch = 0;
    size_t size = 0;
    const int version = AesrVersion(&major, &minor, &patch);
    const int query = AesrIndexFilePath(L"App", 0, &size);
    if (version != AESR_OK || major != EXPECTED_MAJOR || minor != EXPECTED_MINOR || patch != EXPECTED_PATCH)
        ExitProcess(1);
    if (query != AESR_BUFFER_TOO_SMALL || size == 0)
        ExitProcess(2);
    ExitProcess(0);
}
