// Memory for thrown objects, in place of libstdc++'s. libstdc++ keeps an
// emergency pool for exceptions thrown when the heap is exhausted: about
// 18 KB taken from the heap and a lock (a semaphore handle under the win32
// thread model) made when the module loads, and never given back when it is
// unloaded. A host that loads and frees a DLL for each call lost both on
// every load. Here a thrown object comes from the heap; when the heap has no
// room for it, from a small reserve inside the DLL's image (no allocation,
// no lock, nothing to give back), so that a std::bad_alloc thrown because
// memory ran out still reaches the export's catch and the call ends with
// "out-of-memory". Only when an object larger than a reserve slot is thrown
// with the heap exhausted, or more exceptions than there are slots are alive
// at once, does the process end (std::terminate), as it would once
// libstdc++'s pool were spent.
#include "ExceptionHeader.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

using AdvancedEntrySilent::DependentThrownObjectHeader;
using AdvancedEntrySilent::RefCountedThrownObjectHeader;

// Room for a header and a thrown object of the sizes the DLLs throw
// (std::bad_alloc: one pointer), twice over.
constexpr std::size_t kSlotBytes = 2 * sizeof(RefCountedThrownObjectHeader) + 64;
constexpr int kSlots = 8;

struct alignas(alignof(RefCountedThrownObjectHeader)) Slot {
    unsigned char Bytes[kSlotBytes];
};

Slot g_reserve[kSlots];
std::atomic<bool> g_taken[kSlots];

void* FromReserve(std::size_t bytes) noexcept
{
    if (bytes > kSlotBytes)
        return nullptr;
    for (int i = 0; i < kSlots; ++i) {
        if (!g_taken[i].exchange(true, std::memory_order_acquire))
            return g_reserve[i].Bytes;
    }
    return nullptr;
}

// True when `block` is a reserve slot, which is then free again.
bool BackToReserve(void* block) noexcept
{
    for (int i = 0; i < kSlots; ++i) {
        if (block == g_reserve[i].Bytes) {
            g_taken[i].store(false, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void* Allocate(std::size_t bytes) noexcept
{
    void* block = std::malloc(bytes);
    if (!block)
        block = FromReserve(bytes);
    if (!block)
        std::terminate();
    return block;
}

void Release(void* block) noexcept
{
    if (!BackToReserve(block))
        std::free(block);
}

}  // namespace

namespace __cxxabiv1 {

extern "C" void* __cxa_allocate_exception(std::size_t thrownSize) noexcept
{
    if (thrownSize > static_cast<std::size_t>(-1) - sizeof(RefCountedThrownObjectHeader))
        std::terminate();
    void* const block = Allocate(thrownSize + sizeof(RefCountedThrownObjectHeader));
    std::memset(block, 0, sizeof(RefCountedThrownObjectHeader));
    return static_cast<char*>(block) + sizeof(RefCountedThrownObjectHeader);
}

extern "C" void __cxa_free_exception(void* thrownObject) noexcept
{
    Release(static_cast<char*>(thrownObject) - sizeof(RefCountedThrownObjectHeader));
}

extern "C" void* __cxa_allocate_dependent_exception() noexcept
{
    void* const block = Allocate(sizeof(DependentThrownObjectHeader));
    std::memset(block, 0, sizeof(DependentThrownObjectHeader));
    return block;
}

extern "C" void __cxa_free_dependent_exception(void* dependent) noexcept
{
    Release(dependent);
}

}  // namespace __cxxabiv1
