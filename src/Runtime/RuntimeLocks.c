/* The locks that the statically linked C++ runtime makes inside a shipped
 * DLL, and their end when the DLL is unloaded. Under the win32 thread model
 * the exception unwinder's registry of the module's unwind tables makes a
 * lock, a semaphore, and never closes it: the runtime expects to live as
 * long as the process. A host that loads and frees a DLL for every call lost
 * one handle per load.
 *
 * The runtime reaches CreateSemaphoreW through its import slot; the DLL
 * defines that slot itself, so the runtime's calls come here. The semaphores
 * are made by kernel32 (CreateSemaphoreExW) as before, noted, and closed when
 * FreeLibrary unloads the DLL (DllMain, DLL_PROCESS_DETACH, before the
 * runtime's own shutdown, which then takes its locks only uncontended and so
 * never touches the closed handles). At process exit they are left to
 * Windows. C, so that the slot is filled before any code of the DLL runs.
 *
 * This is the DLL's DllMain: it also starts and ends the threads' exception
 * state (ExceptionState.cpp). A shipped DLL has no DllMain of its own. */
#include <windows.h>

#define KEPT_SEMAPHORES 8

void AdvancedEntrySilentExceptionStateStart(void);
void AdvancedEntrySilentExceptionStateEnd(void);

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

/* The import slot the runtime's objects call through (the x86 name carries
 * the __stdcall decoration). */
#ifdef _WIN64
#define RUNTIME_SEMAPHORE_SLOT "__imp_CreateSemaphoreW"
#else
#define RUNTIME_SEMAPHORE_SLOT "__imp__CreateSemaphoreW@16"
#endif
HANDLE(WINAPI* const RuntimeCreateSemaphoreSlot)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) __asm__(
    RUNTIME_SEMAPHORE_SLOT) = CreateRuntimeSemaphore;

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)module;
    if (reason == DLL_PROCESS_ATTACH)
        AdvancedEntrySilentExceptionStateStart();
    if (reason == DLL_PROCESS_DETACH && reserved == NULL) {
        AdvancedEntrySilentExceptionStateEnd();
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
