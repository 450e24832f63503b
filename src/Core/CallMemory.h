// The memory of one call of an export, taken at its start: what every text
// and list of the call is made in (Text.h), so that nothing after the start
// can fail for memory while the call's inputs keep within their bounds (a
// command line of 32,767 characters, paths of 32,767 wide characters,
// index.dat of 64 KiB). Portable C++; on other systems than Windows the
// reserve is not taken and the heap serves every allocation.
#pragma once

#include <cstddef>

namespace AdvancedEntrySilent {

// Where the call's texts come from, for as long as it lives, on the thread
// that made it (a call of another thread has its own). Make it first in an
// export, before any text: what outlives it is freed from the heap as usual.
class CallMemory {
public:
    // The reserve of every call: its bounds, a few times over.
    static constexpr std::size_t kReserve = 1024 * 1024;

    // Takes `bytes` from the heap. Reserved() is false when the heap has
    // none: the call then ends with out-of-memory, having done nothing.
    explicit CallMemory(std::size_t bytes = kReserve);
    ~CallMemory();
    CallMemory(const CallMemory&) = delete;
    CallMemory& operator=(const CallMemory&) = delete;

    bool Reserved() const { return reserved_; }

private:
    // (Unused where no reserve is taken.)
    [[maybe_unused]] void* arena_ = nullptr;
    [[maybe_unused]] void* outer_ = nullptr;  // the arena of a call this one runs inside, if any
    [[maybe_unused]] int slot_ = -1;
    bool reserved_ = false;
};

// The allocation functions of the project's own types: from the current
// call's reserve while it has room, else from the heap. Null when there is
// no memory; Reallocate then leaves `block` as it was. Free and Reallocate
// take null.
void* Allocate(std::size_t bytes);
void* Reallocate(void* block, std::size_t bytes);
void Free(void* block);

}  // namespace AdvancedEntrySilent
