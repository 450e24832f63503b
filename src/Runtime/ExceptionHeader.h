// The bookkeeping that the C++ runtime (libsupc++, the Itanium C++ ABI as GCC
// lays it out) keeps in front of every thrown object, so that a shipped DLL
// can allocate thrown objects itself (ExceptionMemory.cpp). Only the size
// and the first fields matter to the allocator; tests check them against
// both runtimes (ExceptionMemoryTest against the tests' one, RuntimeLinkTest
// inside a DLL linked as the shipped ones are).
#pragma once

#include <unwind.h>

#include <exception>
#include <typeinfo>

namespace AdvancedEntrySilent {

// What libsupc++ calls __cxa_exception, field for field.
struct ThrownObjectHeader {
    std::type_info* ExceptionType;
    void (*ExceptionDestructor)(void*);
    void (*UnexpectedHandler)();
    std::terminate_handler TerminateHandler;
    ThrownObjectHeader* NextException;
    int HandlerCount;
    int HandlerSwitchValue;
    const unsigned char* ActionRecord;
    const unsigned char* LanguageSpecificData;
    _Unwind_Ptr CatchTemp;
    void* AdjustedPtr;
    _Unwind_Exception UnwindHeader;
};

// __cxa_refcounted_exception: the header of a primary exception. The thrown
// object follows it directly.
struct RefCountedThrownObjectHeader {
    int ReferenceCount;
    ThrownObjectHeader Header;
};

// __cxa_dependent_exception (std::rethrow_exception): the same size as the
// header, with the primary exception in the first field.
struct DependentThrownObjectHeader {
    void* PrimaryException;
    void (*Padding)(void*);
    void (*UnexpectedHandler)();
    std::terminate_handler TerminateHandler;
    ThrownObjectHeader* NextException;
    int HandlerCount;
    int HandlerSwitchValue;
    const unsigned char* ActionRecord;
    const unsigned char* LanguageSpecificData;
    _Unwind_Ptr CatchTemp;
    void* AdjustedPtr;
    _Unwind_Exception UnwindHeader;
};

// __cxa_eh_globals: a thread's exceptions being handled and the count of
// those thrown and not yet caught (ExceptionState.cpp keeps one per thread).
struct ThreadExceptionState {
    ThrownObjectHeader* CaughtExceptions;
    unsigned int UncaughtExceptions;
};

static_assert(sizeof(DependentThrownObjectHeader) == sizeof(ThrownObjectHeader),
              "a dependent exception has the size of an exception header");

}  // namespace AdvancedEntrySilent
