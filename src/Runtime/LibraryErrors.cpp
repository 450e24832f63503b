// How the C++ library inside a shipped DLL reports its own errors.
// libstdc++ keeps these helpers in one archive member (functexcept.o); the
// text-carrying errors it throws (std::logic_error, std::runtime_error and
// their kin) bring in a second, reference-counted string implementation and
// its dependencies, about 50 KB of each DLL. This file defines every helper
// of that member, so that the linker never takes it: a helper left out here
// would bring the member back and with it a "multiple definition" of the
// others (src/Runtime/CMakeLists.txt compares this list with the
// toolchain's libstdc++ when configuring).
//
// What is thrown: the text-free errors as themselves (std::bad_alloc,
// std::bad_cast, ...); every error that would carry a text (std::stoi("x"),
// at() past the end, a string past max_size()) as std::bad_alloc. Every
// export ends a call that an exception reaches the same way
// ("out-of-memory"), so code of the DLLs never catches a library error to
// decide what to do: it checks its input first (std::from_chars, find
// before substr). The tests, linked with the plain runtime, see the
// standard types.
#include <exception>
#include <new>
#include <typeinfo>

namespace std {

void __throw_bad_alloc()
{
    throw bad_alloc();
}

void __throw_bad_array_new_length()
{
    throw bad_array_new_length();
}

void __throw_bad_cast()
{
    throw bad_cast();
}

void __throw_bad_typeid()
{
    throw bad_typeid();
}

void __throw_bad_exception()
{
    throw bad_exception();
}

void __throw_logic_error(const char*)
{
    throw bad_alloc();
}

void __throw_domain_error(const char*)
{
    throw bad_alloc();
}

void __throw_invalid_argument(const char*)
{
    throw bad_alloc();
}

void __throw_length_error(const char*)
{
    throw bad_alloc();
}

void __throw_out_of_range(const char*)
{
    throw bad_alloc();
}

void __throw_out_of_range_fmt(const char*, ...)
{
    throw bad_alloc();
}

void __throw_runtime_error(const char*)
{
    throw bad_alloc();
}

void __throw_range_error(const char*)
{
    throw bad_alloc();
}

void __throw_overflow_error(const char*)
{
    throw bad_alloc();
}

void __throw_underflow_error(const char*)
{
    throw bad_alloc();
}

}  // namespace std
