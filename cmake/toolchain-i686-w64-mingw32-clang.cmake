# Cross build for 32-bit Windows with Debian's Clang 14 and lld, on MinGW-w64's
# headers and GCC's C++ runtime (clang-mingw.cmake says what it takes).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ADVANCEDENTRYSILENT_CLANG_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw.cmake)

# The same code generation as the GCC build (toolchain-i686-w64-mingw32.cmake
# says why): SSE2, tuned for today's processors, the stack realigned for
# callers that keep it 4-byte aligned.
string(APPEND CMAKE_C_FLAGS_INIT   " -march=pentium4 -mtune=generic -mfpmath=sse -mstackrealign")
string(APPEND CMAKE_CXX_FLAGS_INIT " -march=pentium4 -mtune=generic -mfpmath=sse -mstackrealign")

# Member functions are __thiscall (callee pops) on i686 MinGW, and Clang 14
# passes an empty class argument (libstdc++'s iterator tags) in no stack slot
# where GCC gives it one: a std::string member that Clang's code calls in
# GCC's libstdc++.a (_M_construct(beg, end, forward_iterator_tag)) returns
# with the stack 4 bytes off, and the program crashes at its first string
# copy. _GLIBCXX_ASSERTIONS turns off libstdc++'s extern declarations of the
# std::string instantiations (c++config.h), so that Clang's code calls the
# members it compiles itself (with libstdc++'s assertions on).
string(APPEND CMAKE_CXX_FLAGS_INIT " -D_GLIBCXX_ASSERTIONS")
