// A DLL linked as every shipped DLL is (advancedentrysilent_shipped_dll),
// using what core code may come to use: std::stoi, std::function,
// std::error_code. RuntimeLinkTest loads it; that it links at all is the
// first check.
#include "ExceptionHeader.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <system_error>

extern "C" {

// std::stoi(text) + 1 through a std::function; -1 when stoi throws (any
// exception: the shipped runtime throws std::bad_alloc for its text-carrying
// errors); -2 when a std::error_code does not say what it was made with.
__declspec(dllexport) int __cdecl ProbeNumber(const char* text)
{
    const std::error_code code(static_cast<int>(std::errc::invalid_argument), std::generic_category());
    if (code != std::errc::invalid_argument || code.category() != std::generic_category())
        return -2;
    try {
        const std::function<int(const std::string&)> parse = [](const std::string& t) { return std::stoi(t) + 1; };
        return parse(text);
    } catch (...) {
        return -1;
    }
}

// 0 when the runtime this DLL links writes its bookkeeping of a thrown
// object where ExceptionHeader.h says (type, handler count, reference
// count), else the number of the first field that differs.
__declspec(dllexport) int __cdecl ProbeThrownObjectHeader()
{
    try {
        throw std::bad_alloc();
    } catch (...) {
        const std::exception_ptr current = std::current_exception();
        void* object = nullptr;
        static_assert(sizeof current == sizeof object, "std::exception_ptr holds the thrown object's address");
        std::memcpy(&object, &current, sizeof object);
        const auto* header = static_cast<const AdvancedEntrySilent::RefCountedThrownObjectHeader*>(object) - 1;
        if (header->Header.ExceptionType != &typeid(std::bad_alloc))
            return 1;
        if (header->Header.HandlerCount != 1)
            return 2;
        if (header->ReferenceCount != 2)
            return 3;
    }
    return 0;
}

// Throws std::bad_alloc and catches it; 1 when caught. The test calls it
// with the process's address space and heap exhausted, where only the
// runtime's reserve can hold the thrown object; 2 when a small malloc still
// succeeded (then the test proves nothing).
__declspec(dllexport) int __cdecl ProbeThrowWithoutMemory()
{
    if (void* spare = std::malloc(64)) {
        std::free(spare);
        return 2;
    }
    try {
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

}  // extern "C"
