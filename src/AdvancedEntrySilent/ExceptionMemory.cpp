// Memory for thrown objects, in place of libstdc++'s. libstdc++ keeps an
// emergency pool for exceptions thrown when the heap is exhausted: about
// 18 KB taken from the heap and a lock (a semaphore handle under the win32
// thread model) made when the module loads, and never given back when it is
// unloaded. A host that loads and frees the plug-in for each package of a
// run lost both on every load. Here a thrown object comes from the heap
// alone; when even its few bytes are missing the process ends
// (std::terminate), as it would once libstdc++'s pool were spent. The
// plug-in throws only std::bad_alloc, which holds no text. Linked into the
// DLL alone.
#include "ExceptionHeader.h"

#include <cstdlib>
#include <cstring>
#include <exception>

namespace __cxxabiv1 {

extern "C" void* __cxa_allocate_exception(std::size_t thrownSize) noexcept
{
    using AdvancedEntrySilent::RefCountedThrownObjectHeader;
    if (thrownSize > static_cast<std::size_t>(-1) - sizeof(RefCountedThrownObjectHeader))
        std::terminate();
    void* const block = std::malloc(thrownSize + sizeof(RefCountedThrownObjectHeader));
    if (!block)
        std::terminate();
    std::memset(block, 0, sizeof(RefCountedThrownObjectHeader));
    return static_cast<char*>(block) + sizeof(RefCountedThrownObjectHeader);
}

extern "C" void __cxa_free_exception(void* thrownObject) noexcept
{
    std::free(static_cast<char*>(thrownObject) - sizeof(AdvancedEntrySilent::RefCountedThrownObjectHeader));
}

extern "C" void* __cxa_allocate_dependent_exception() noexcept
{
    void* const block = std::malloc(sizeof(AdvancedEntrySilent::DependentThrownObjectHeader));
    if (!block)
        std::terminate();
    std::memset(block, 0, sizeof(AdvancedEntrySilent::DependentThrownObjectHeader));
    return block;
}

extern "C" void __cxa_free_dependent_exception(void* dependent) noexcept
{
    std::free(dependent);
}

}  // namespace __cxxabiv1
