# Cross build for 64-bit Windows with MinGW-w64: the reader library for
# 64-bit applications. As for i686: the posix thread model, the runtime
# linked statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# ADVANCEDENTRYSILENT_MINGW_THREADS=win32 picks the win32 thread model's
# compilers instead: the shipped DLLs, which link no runtime, come out the
# same (scripts/test-toolchains.sh compares them); the tests need posix.
if(NOT ADVANCEDENTRYSILENT_MINGW_THREADS)
  set(ADVANCEDENTRYSILENT_MINGW_THREADS posix)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ADVANCEDENTRYSILENT_MINGW_THREADS)
set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-${ADVANCEDENTRYSILENT_MINGW_THREADS})
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-${ADVANCEDENTRYSILENT_MINGW_THREADS})
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)
set(CMAKE_OBJDUMP      x86_64-w64-mingw32-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
