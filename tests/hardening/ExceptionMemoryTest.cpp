// The allocator of thrown objects that the plug-in links in place of
// libstdc++'s emergency pool, linked into this test as well: the runtime
// writes its bookkeeping exactly into the header the allocator leaves, and
// throwing, catching and rethrowing work through it.
#include "ExceptionHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

using AdvancedEntrySilent::RefCountedThrownObjectHeader;

// The thrown object a std::exception_ptr refers to: its one member.
void* ThrownObject(const std::exception_ptr& pointer)
{
    static_assert(sizeof pointer == sizeof(void*), "std::exception_ptr holds the thrown object's address");
    void* object = nullptr;
    std::memcpy(&object, &pointer, sizeof object);
    return object;
}

template <typename T>
void ExpectHeaderOf(const T& thrown)
{
    try {
        throw thrown;
    } catch (...) {
        const std::exception_ptr current = std::current_exception();
        void* const object = ThrownObject(current);
        ASSERT_NE(object, nullptr);
        const RefCountedThrownObjectHeader* const header = static_cast<RefCountedThrownObjectHeader*>(object) - 1;
        EXPECT_EQ(header->Header.ExceptionType, &typeid(T)) << "the header is not where the runtime wrote it";
        EXPECT_EQ(header->ReferenceCount, 2) << "the thrown one and the std::exception_ptr";
        EXPECT_EQ(header->Header.HandlerCount, 1);
    }
}

TEST(ExceptionMemory, RuntimeWritesItsBookkeepingIntoTheHeader)
{
    ExpectHeaderOf(42);
    ExpectHeaderOf(std::bad_alloc());
    ExpectHeaderOf(std::string(1000, 'x'));
}

TEST(ExceptionMemory, ThrowCatchAndRethrowCarryTheObject)
{
    std::string seen;
    try {
        try {
            throw std::runtime_error("inner");
        } catch (const std::exception&) {
            throw;
        }
    } catch (const std::runtime_error& error) {
        seen = error.what();
    }
    EXPECT_EQ(seen, "inner");

    // std::rethrow_exception throws a dependent exception.
    std::exception_ptr kept;
    try {
        throw std::out_of_range("kept");
    } catch (...) {
        kept = std::current_exception();
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        try {
            std::rethrow_exception(kept);
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "kept");
        } catch (...) {
            ADD_FAILURE() << "another type came back";
        }
    }
}

}  // namespace
