# Shared part of the Clang 14 + lld toolchain files for MinGW-w64
# (toolchain-i686-w64-mingw32-clang.cmake, toolchain-x86_64-w64-mingw32-clang.cmake).
# Set ADVANCEDENTRYSILENT_CLANG_TRIPLE before including it.
#
# Clang links with lld and compiles against the MinGW-w64 headers as it is,
# but finds neither the C++ headers nor the runtime of Debian's MinGW GCC (its
# folders are named 12-posix, 12-win32, not a version Clang looks for). They
# come from that GCC's folder G, asked of the installed posix compiler so that
# another GCC version works as well:
#   -isystem G/include/c++ -isystem G/include/c++/TRIPLE   libstdc++'s headers
#   -B G -L G       G's crtbegin.o/crtend.o (which register the unwind tables
#                   of a DWARF-unwinding i686 program: without them every throw
#                   terminates), libstdc++.a, libsupc++.a, libgcc.a, libgcc_eh.a
#   -lpthread       winpthreads, which the posix thread model's libstdc++ and
#                   libgcc_eh call (GCC's driver adds it itself)
#   -femulated-tls  thread_local as GCC's libstdc++ has it (std::call_once's
#                   __once_callable): Clang's native TLS does not link to it
#   -static         as the GCC toolchain files: no libstdc++/libgcc DLLs
# The posix thread model is the tests' (GoogleTest, std::thread). A DLL that
# links no runtime (-nostdlib -nostartfiles ... -lgcc) takes only libgcc.a's
# arithmetic and stack-probe helpers from G.
if(NOT ADVANCEDENTRYSILENT_CLANG_TRIPLE)
  message(FATAL_ERROR "clang-mingw.cmake: set ADVANCEDENTRYSILENT_CLANG_TRIPLE first")
endif()
set(triple ${ADVANCEDENTRYSILENT_CLANG_TRIPLE})

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER   clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET   ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER  ${triple}-windres)
set(CMAKE_OBJDUMP      ${triple}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# GCC's folder, from the compiler (or its folder) the cache names; the
# toolchain file is read again for every try_compile, which sees the variable
# through CMAKE_TRY_COMPILE_PLATFORM_VARIABLES.
set(ADVANCEDENTRYSILENT_MINGW_GCC "${triple}-g++-posix" CACHE STRING
    "MinGW-w64 GCC (posix thread model) whose C++ headers and runtime Clang uses")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ADVANCEDENTRYSILENT_MINGW_GCC)
execute_process(COMMAND "${ADVANCEDENTRYSILENT_MINGW_GCC}" -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR NOT EXISTS "${libgcc}")
  message(FATAL_ERROR "Clang for ${triple} needs MinGW-w64 GCC's C++ headers and runtime: "
                      "${ADVANCEDENTRYSILENT_MINGW_GCC} -print-libgcc-file-name gave no libgcc.a "
                      "(bash scripts/install-deps.sh, or set ADVANCEDENTRYSILENT_MINGW_GCC)")
endif()
get_filename_component(gcc_dir "${libgcc}" DIRECTORY)
if(NOT EXISTS "${gcc_dir}/include/c++/${triple}/bits/c++config.h")
  message(FATAL_ERROR "No libstdc++ headers for ${triple} below ${gcc_dir}/include/c++")
endif()
set(ADVANCEDENTRYSILENT_MINGW_GCC_DIR "${gcc_dir}")

set(CMAKE_C_FLAGS_INIT   "-femulated-tls")
set(CMAKE_CXX_FLAGS_INIT "-femulated-tls -isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${triple}")
set(link "-fuse-ld=lld -static -B${gcc_dir} -L${gcc_dir} -lpthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${link}")
unset(link)
unset(triple)
