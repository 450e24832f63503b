# Cross build for 32-bit Windows with MinGW-w64. The posix thread model is needed
# by GoogleTest (std::mutex); the runtime is linked statically so that the DLL
# and the programs load on a clean Windows without libgcc/libstdc++ DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# ADVANCEDENTRYSILENT_MINGW_THREADS=win32 picks the win32 thread model's
# compilers instead: the shipped DLLs, which link no runtime, come out the
# same (scripts/test-toolchains.sh compares them); the tests need posix.
if(NOT ADVANCEDENTRYSILENT_MINGW_THREADS)
  set(ADVANCEDENTRYSILENT_MINGW_THREADS posix)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ADVANCEDENTRYSILENT_MINGW_THREADS)
set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-${ADVANCEDENTRYSILENT_MINGW_THREADS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${ADVANCEDENTRYSILENT_MINGW_THREADS})
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)
set(CMAKE_OBJDUMP      i686-w64-mingw32-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# SSE2, as current MSVC targets x86 by default and as Windows 8 and later
# require: the DLL ships the SSE2 paths of the string tools, the ones the
# x86-64 fuzzers run. Tuned for today's processors, not for the Pentium 4.
# Foreign callers (an installer built by MSVC) keep the stack 4-byte aligned
# only; -mstackrealign, MinGW's default with SSE, realigns it where 16 bytes
# are needed. Stated so that no other default can drop it.
set(CMAKE_C_FLAGS_INIT   "-march=pentium4 -mtune=generic -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-march=pentium4 -mtune=generic -mfpmath=sse -mstackrealign")
