/* The locks that the statically linked C++ runtime makes inside the DLL, and
 * their end when the DLL is unloaded. Under the win32 thread model the
 * exception unwinder's registry of the module's unwind tables (and, after a
 * first exception, the thread-local storage behind the exception state)
 * each make a lock, a semaphore, and never close it: the runtime expects to
 * live as long as the process. A host that loads and frees the plug-in for
 * every package lost one handle per load.
 *
 * The runtime reaches CreateSemaphoreW through its import slot; the DLL
 * defines that slot itself, so the runtime's calls come here. The semaphores
 * are made by kernel32 (CreateSemaphoreExW) as before, noted, and closed when FreeLibrary unloads
 * the DLL (DllMain, DLL_PROCESS_DETACH, before the runtime's own shutdown,
 * which then takes its locks only uncontended and so never touches the
 * closed handles). At process exit they are left to Windows. C, so that the
 * slot is filled before any code of the DLL runs. */
#include <windows.h>

#define KEPT_SEMAPHORES 8

static HANDLE keptSemaphores[KEPT_SEMAPHORES];
static volatile LONG keptCount = 0;

static HANDLE WINAPI CreateRuntimeSemaphore(LPSECURITY_ATTRIBUTES security, LONG initial, LONG maximum, LPCWSTR name)
{
    /* The same call by its other import, which this file leaves alone. */
    const HANDLE semaphore = CreateSemaphoreExW(security, initial, maximum, name, 0, SEMAPHORE_ALL_ACCESS);
    if (semaphore) {
        const LONG slot = InterlockedIncrement(&keptCount) - 1;
        if (slot < KEPT_SEMAPHORES)
            keptSemaphores[slot] = semaphore;
    }
    return semaphore;
}

/* The import slot the runtime's objects call through. */
HANDLE(WINAPI* const RuntimeCreateSemaphoreSlot)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) __asm__(
    "__imp__CreateSemaphoreW@16") = CreateRuntimeSemaphore;

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)module;
    if (reason == DLL_PROCESS_DETACH && reserved == NULL) {
        const LONG count = keptCount < KEPT_SEMAPHORES ? keptCount : KEPT_SEMAPHORES;
        for (LONG i = 0; i < count; ++i) {
            if (keptSemaphores[i])
                CloseHandle(keptSemaphores[i]);
            keptSemaphores[i] = NULL;
        }
        keptCount = 0;
    }
    return TRUE;
}
