# How the project's own code is built, and how a shipped DLL is linked.
#
# advancedentrysilent_product_code(TARGET)
#   TARGET is product code (a library a shipped DLL links, or the DLL
#   itself): compiled without exceptions, RTTI or unwind tables, and with no
#   guards for function-local statics, each function and datum in a section
#   of its own. The same objects are linked by the shipped DLLs and by the
#   tests; only test code (GoogleTest) is compiled with exceptions.
#
# advancedentrysilent_shipped_dll(TARGET DESCRIPTION "text")
#   Makes the SHARED library TARGET one of the DLLs the project ships (each
#   has its line in cmake/ShippedDlls.cmake); call it once, anywhere after
#   add_library, in the target's own CMakeLists.txt:
#   - product code, linked with no C or C++ runtime of the toolchain's:
#     -nostdlib -nostartfiles, the project's own entry point (src/DllEntry),
#     and only Windows' import libraries (KERNEL32, ADVAPI32, SHELL32 and
#     msvcrt; a target adds others, msi for instance) and libgcc (its
#     arithmetic and stack-probe helpers). Anything else the code would need
#     of a runtime is a link error;
#   - -static, stripped (-s), --gc-sections, --disable-stdcall-fixup (GNU
#     ld), and a link map beside the DLL (NAME.dll.map) for
#     scripts/check-dll.sh;
#   - a version resource: the project's version, DESCRIPTION as its
#     FileDescription, the file name from OUTPUT_NAME (set it first);
#   - ADVANCEDENTRYSILENT_VERSION (the version text, "1.2.0-dev" for
#     unreleased work) is defined for TARGET's sources.
#   What is left to the caller: the sources and the .def file, OUTPUT_NAME,
#   PREFIX "" and the output folder, target_link_libraries.

# (-U_GLIBCXX_ASSERTIONS: the product code calls no libstdc++ function, not
# even its assertion handler, whatever a toolchain file defines for the
# tests' sake.)
set(ADVANCEDENTRYSILENT_PRODUCT_FLAGS
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics
  -ffunction-sections -fdata-sections -U_GLIBCXX_ASSERTIONS)

# What product code links on Windows, and nothing more: Windows' own DLLs
# and libgcc's helpers. A dependency of every product library, so that it
# comes after them all on a link line.
if(WIN32 AND NOT TARGET AdvancedEntrySilentWindowsLibraries)
  add_library(AdvancedEntrySilentWindowsLibraries INTERFACE)
  target_link_libraries(AdvancedEntrySilentWindowsLibraries INTERFACE kernel32 advapi32 shell32 msvcrt gcc)
endif()

function(advancedentrysilent_product_code target)
  get_target_property(type ${target} TYPE)
  if(WIN32 AND type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${target} PUBLIC $<BUILD_INTERFACE:AdvancedEntrySilentWindowsLibraries>)
  endif()
  target_compile_options(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${ADVANCEDENTRYSILENT_PRODUCT_FLAGS}>"
    "$<$<COMPILE_LANGUAGE:C>:-fno-asynchronous-unwind-tables;-fno-unwind-tables;-ffunction-sections;-fdata-sections>")
endfunction()

function(advancedentrysilent_shipped_dll target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "advancedentrysilent_shipped_dll(${target}): DESCRIPTION is missing")
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "SHARED_LIBRARY")
    message(FATAL_ERROR "advancedentrysilent_shipped_dll(${target}): not a SHARED library")
  endif()
  set_property(GLOBAL APPEND PROPERTY ADVANCEDENTRYSILENT_SHIPPED_TARGETS ${target})
  advancedentrysilent_product_code(${target})
  target_compile_definitions(${target} PRIVATE ADVANCEDENTRYSILENT_VERSION="${ADVANCEDENTRYSILENT_VERSION}")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:AdvancedEntrySilentDllEntry>)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(entry _AdvancedEntrySilentDllEntry@12)
  else()
    set(entry AdvancedEntrySilentDllEntry)
  endif()
  target_link_options(${target} PRIVATE -nostdlib -nostartfiles -static -s "-Wl,-e,${entry}"
                      -Wl,--gc-sections "-Wl,-Map=$<TARGET_FILE:${target}>.map")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_link_options(${target} PRIVATE -Wl,--disable-stdcall-fixup)
  endif()
  target_link_libraries(${target} PRIVATE AdvancedEntrySilentWindowsLibraries)

  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(VERSION_FILE_NAME "${name}.dll")
  set(VERSION_INTERNAL_NAME "${name}")
  set(VERSION_DESCRIPTION "${ARG_DESCRIPTION}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
