// Each thread's exception state (the exceptions it is handling), in place of
// libstdc++'s. libstdc++ keeps it in a thread_local variable, which MinGW
// makes with emulated TLS: a TLS index taken at the first exception and
// never given back, so a host that loads and frees a DLL for each call ran
// out of TLS indexes (1,088 per process) after as many calls that threw.
// Here the DLL takes one index when it is loaded and gives it back when it
// is unloaded (RuntimeLocks.c's DllMain calls the two functions below);
// each thread's state is a small heap block (or, with the heap exhausted,
// one of a few kept in the image), freed at the unload too.
// Without an index (none was left at load time, or during the runtime's own
// shutdown after the unload) one state for the whole process serves: right
// for hosts that call from one thread at a time, as installers do.
#include "ExceptionHeader.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <exception>

namespace {

using AdvancedEntrySilent::ThreadExceptionState;

struct StateBlock {
    ThreadExceptionState State;
    StateBlock* Next;  // every block made, to free them at the unload
};

DWORD g_index = TLS_OUT_OF_INDEXES;
std::atomic<StateBlock*> g_blocks{nullptr};
ThreadExceptionState g_shared;
// For threads whose first exception comes when the heap is exhausted.
constexpr int kReserveBlocks = 4;
StateBlock g_reserve[kReserveBlocks];
std::atomic<int> g_reserveUsed{0};

StateBlock* NewBlock() noexcept
{
    if (void* heap = std::calloc(1, sizeof(StateBlock)))
        return static_cast<StateBlock*>(heap);
    const int slot = g_reserveUsed.fetch_add(1, std::memory_order_relaxed);
    return slot < kReserveBlocks ? &g_reserve[slot] : nullptr;
}

bool InReserve(const StateBlock* block) noexcept
{
    return block >= g_reserve && block < g_reserve + kReserveBlocks;
}

ThreadExceptionState* ThisThreadState() noexcept
{
    if (g_index == TLS_OUT_OF_INDEXES)
        return &g_shared;
    // TlsGetValue clears the thread's last error; a throw between a failed
    // call and its GetLastError must not change what that reads.
    const DWORD lastError = GetLastError();
    auto* block = static_cast<StateBlock*>(TlsGetValue(g_index));
    if (!block) {
        block = NewBlock();
        if (!block || !TlsSetValue(g_index, block)) {
            // No memory for the state: the process cannot handle exceptions.
            std::terminate();
        }
        block->Next = g_blocks.load(std::memory_order_relaxed);
        while (!g_blocks.compare_exchange_weak(block->Next, block, std::memory_order_release,
                                               std::memory_order_relaxed)) {
        }
    }
    SetLastError(lastError);
    return &block->State;
}

}  // namespace

extern "C" void AdvancedEntrySilentExceptionStateStart(void)
{
    g_index = TlsAlloc();
}

extern "C" void AdvancedEntrySilentExceptionStateEnd(void)
{
    if (g_index == TLS_OUT_OF_INDEXES)
        return;
    TlsFree(g_index);
    g_index = TLS_OUT_OF_INDEXES;
    StateBlock* block = g_blocks.exchange(nullptr, std::memory_order_acquire);
    while (block) {
        StateBlock* const next = block->Next;
        if (InReserve(block))
            *block = StateBlock{};
        else
            std::free(block);
        block = next;
    }
    g_reserveUsed.store(0, std::memory_order_relaxed);
}

namespace __cxxabiv1 {

extern "C" ThreadExceptionState* __cxa_get_globals() noexcept
{
    return ThisThreadState();
}

extern "C" ThreadExceptionState* __cxa_get_globals_fast() noexcept
{
    return ThisThreadState();
}

}  // namespace __cxxabiv1
