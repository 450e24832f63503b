#include "CallMemory.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace AdvancedEntrySilent {
namespace {

// A reserve: this control block, then the blocks, one after the other. It
// is freed when its call has ended and its last block is freed.
struct Arena {
    std::size_t capacity;  // bytes after the control block
    std::size_t top;       // bytes in use
    std::size_t last;      // offset of the last block's header + 1; 0: none
    std::size_t live;      // blocks not freed
    bool ended;            // its call is over
};

// Before every block, from a reserve or from the heap alike.
struct alignas(16) Header {
    Arena* owner;  // null: the block is the heap's
    std::size_t size;
    std::size_t previous;  // the block before it in its reserve, as Arena::last
    std::size_t freed;
};

constexpr std::size_t kAlignment = 16;
constexpr std::size_t kArenaHead = (sizeof(Arena) + kAlignment - 1) / kAlignment * kAlignment;

unsigned char* BlocksOf(Arena* arena)
{
    return reinterpret_cast<unsigned char*>(arena) + kArenaHead;
}

std::size_t Rounded(std::size_t bytes)
{
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

void* HeapBlock(std::size_t bytes)
{
    if (bytes > static_cast<std::size_t>(-1) - sizeof(Header))
        return nullptr;
    Header* header = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
    if (!header)
        return nullptr;
    header->owner = nullptr;
    header->size = bytes;
    header->previous = 0;
    header->freed = 0;
    return header + 1;
}

void* ArenaBlock(Arena* arena, std::size_t bytes)
{
    if (bytes > arena->capacity)
        return nullptr;
    const std::size_t need = sizeof(Header) + Rounded(bytes);
    if (need > arena->capacity - arena->top)
        return nullptr;
    Header* header = reinterpret_cast<Header*>(BlocksOf(arena) + arena->top);
    header->owner = arena;
    header->size = bytes;
    header->previous = arena->last;
    header->freed = 0;
    arena->last = arena->top + 1;
    arena->top += need;
    ++arena->live;
    return header + 1;
}

bool IsLast(const Arena* arena, const Header* header)
{
    return arena->last != 0 &&
           reinterpret_cast<const unsigned char*>(header) ==
               reinterpret_cast<const unsigned char*>(arena) + kArenaHead + arena->last - 1;
}

#ifdef _WIN32
// The reserves of the calls running now, one slot per thread: no TLS index
// is taken for them.
struct Slot {
    volatile LONG thread;
    Arena* volatile arena;
};
constexpr int kSlots = 64;
Slot g_slots[kSlots];

int SlotOfThisThread()
{
    const LONG thread = static_cast<LONG>(GetCurrentThreadId());
    for (int i = 0; i < kSlots; ++i)
        if (g_slots[i].thread == thread)
            return i;
    return -1;
}

Arena* CurrentArena()
{
    const int slot = SlotOfThisThread();
    return slot < 0 ? nullptr : g_slots[slot].arena;
}
#else
Arena* CurrentArena()
{
    return nullptr;
}
#endif

}  // namespace

CallMemory::CallMemory(std::size_t bytes)
{
#ifdef _WIN32
    Arena* const arena = static_cast<Arena*>(std::malloc(kArenaHead + bytes));
    if (!arena)
        return;
    arena->capacity = bytes;
    arena->top = 0;
    arena->last = 0;
    arena->live = 0;
    arena->ended = false;
    reserved_ = true;
    arena_ = arena;
    slot_ = SlotOfThisThread();
    if (slot_ >= 0) {
        outer_ = g_slots[slot_].arena;
        g_slots[slot_].arena = arena;
        return;
    }
    const LONG thread = static_cast<LONG>(GetCurrentThreadId());
    for (int i = 0; i < kSlots; ++i) {
        if (InterlockedCompareExchange(&g_slots[i].thread, thread, 0) == 0) {
            g_slots[i].arena = arena;
            slot_ = i;
            return;
        }
    }
    // Every slot taken: the call allocates from the heap as it goes.
    std::free(arena);
    arena_ = nullptr;
#else
    static_cast<void>(bytes);
    reserved_ = true;
#endif
}

CallMemory::~CallMemory()
{
#ifdef _WIN32
    Arena* const arena = static_cast<Arena*>(arena_);
    if (!arena)
        return;
    if (outer_) {
        g_slots[slot_].arena = static_cast<Arena*>(outer_);
    } else {
        g_slots[slot_].arena = nullptr;
        InterlockedExchange(&g_slots[slot_].thread, 0);
    }
    arena->ended = true;
    if (arena->live == 0)
        std::free(arena);
#endif
}

void* Allocate(std::size_t bytes)
{
    if (Arena* const arena = CurrentArena()) {
        if (void* const block = ArenaBlock(arena, bytes))
            return block;
    }
    return HeapBlock(bytes);
}

void Free(void* block)
{
    if (!block)
        return;
    Header* const header = static_cast<Header*>(block) - 1;
    Arena* const arena = header->owner;
    if (!arena) {
        std::free(header);
        return;
    }
    header->freed = 1;
    --arena->live;
    // The blocks freed at the top go back to the reserve.
    while (arena->last != 0) {
        Header* const top = reinterpret_cast<Header*>(BlocksOf(arena) + arena->last - 1);
        if (!top->freed)
            break;
        arena->top = arena->last - 1;
        arena->last = top->previous;
    }
    if (arena->ended && arena->live == 0)
        std::free(arena);
}

void* Reallocate(void* block, std::size_t bytes)
{
    if (!block)
        return Allocate(bytes);
    Header* const header = static_cast<Header*>(block) - 1;
    Arena* const arena = header->owner;
    if (!arena) {
        if (bytes > static_cast<std::size_t>(-1) - sizeof(Header))
            return nullptr;
        Header* const grown = static_cast<Header*>(std::realloc(header, sizeof(Header) + bytes));
        if (!grown)
            return nullptr;
        grown->size = bytes;
        return grown + 1;
    }
    // The last block of its reserve grows where it is.
    if (IsLast(arena, header)) {
        const std::size_t offset = arena->last - 1;
        if (bytes <= arena->capacity && sizeof(Header) + Rounded(bytes) <= arena->capacity - offset) {
            header->size = bytes;
            arena->top = offset + sizeof(Header) + Rounded(bytes);
            return block;
        }
    }
    void* const moved = Allocate(bytes);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, header->size < bytes ? header->size : bytes);
    Free(block);
    return moved;
}

}  // namespace AdvancedEntrySilent
