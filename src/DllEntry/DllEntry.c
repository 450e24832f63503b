/* The entry point of every shipped DLL. The DLLs link no C or C++ start-up
 * code: nothing runs at a load but this, and it keeps nothing. The threads
 * of a host are of no interest to the DLL, so it asks not to be told of
 * them. */
#include <windows.h>

BOOL WINAPI AdvancedEntrySilentDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved);

BOOL WINAPI AdvancedEntrySilentDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(module);
    return TRUE;
}
