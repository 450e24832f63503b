// How the C++ library inside the plug-in reports its own errors. libstdc++
// keeps all its error helpers in one object, and linking it statically brings
// in the formatted error messages and a second, reference-counted string
// implementation with them (about 45 KB of the DLL). Inside the plug-in every
// such error is caught at the export boundary and ends the call the same way,
// so the helpers the plug-in's code can reach throw std::bad_alloc, which
// carries no text. The library is linked into the DLL alone: the string tools
// and tests elsewhere keep libstdc++'s own helpers.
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

void __throw_length_error(const char*)
{
    throw bad_alloc();
}

void __throw_logic_error(const char*)
{
    throw bad_alloc();
}

void __throw_out_of_range_fmt(const char*, ...)
{
    throw bad_alloc();
}

}  // namespace std
