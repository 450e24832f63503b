# advancedentrysilent_shipped_dll(TARGET DESCRIPTION "text")
#
# Makes the SHARED library TARGET one of the DLLs the project ships (each
# has its line in cmake/ShippedDlls.cmake); call it once, anywhere after
# add_library, in the target's own CMakeLists.txt:
#   - TARGET's objects are compiled and linked with the win32 thread model's
#     compiler (src/Runtime/CMakeLists.txt), and so is every static or object
#     library of the project it links (NStringTool, the core, ...): those
#     libraries are built once more for the shipped DLLs (TARGET links
#     NAME.shipped in place of NAME), while the tests link them as built with
#     the toolchain's own compiler;
#   - the runtime trims (src/Runtime) are linked in, DllMain among them: a
#     shipped DLL has no DllMain of its own;
#   - -static, stripped (-s), -ffunction-sections -fdata-sections and
#     --gc-sections, --disable-stdcall-fixup, and a link map beside the DLL
#     (NAME.dll.map) for scripts/check-dll.sh;
#   - a version resource: the project's version, DESCRIPTION as its
#     FileDescription, the file name from OUTPUT_NAME (set it first);
#   - ADVANCEDENTRYSILENT_VERSION (the version text, "1.2.0-dev" for
#     unreleased work) is defined for TARGET's sources.
# What is left to the caller: the sources and the .def file, OUTPUT_NAME,
# PREFIX "" and the output folder, target_link_libraries.

# advancedentrysilent_shipped_compiler(TARGET): TARGET's compile and link
# steps run the shipped DLLs' compiler.
# Without the trims (ADVANCEDENTRYSILENT_RUNTIME_TRIMS=OFF) the toolchain's
# compiler builds them as it is.
function(advancedentrysilent_shipped_compiler target)
  # Only the std::string members the code calls, not libstdc++'s whole
  # prebuilt instantiation (LocalStringMembers.h says why).
  if(ADVANCEDENTRYSILENT_RUNTIME_TRIMS)
    target_compile_options(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/src/Runtime/LocalStringMembers.h>")
  endif()
  get_property(launcher GLOBAL PROPERTY ADVANCEDENTRYSILENT_SHIPPED_LAUNCHER)
  if(NOT launcher)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    C_COMPILER_LAUNCHER ${launcher} CXX_COMPILER_LAUNCHER ${launcher}
    C_LINKER_LAUNCHER ${launcher} CXX_LINKER_LAUNCHER ${launcher})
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
  advancedentrysilent_shipped_compiler(${target})
  if(ADVANCEDENTRYSILENT_RUNTIME_TRIMS)
    target_link_libraries(${target} PRIVATE AdvancedEntrySilentRuntime)
  endif()
  target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  target_compile_definitions(${target} PRIVATE ADVANCEDENTRYSILENT_VERSION="${ADVANCEDENTRYSILENT_VERSION}")
  target_link_options(${target} PRIVATE -static -s -Wl,--gc-sections -Wl,--disable-stdcall-fixup
                      "-Wl,-Map=$<TARGET_FILE:${target}>.map")

  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(VERSION_FILE_NAME "${name}.dll")
  set(VERSION_INTERNAL_NAME "${name}")
  set(VERSION_DESCRIPTION "${ARG_DESCRIPTION}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/Runtime/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})

  # The libraries it links are known once the whole project is read (a
  # deferred call's arguments are read when it runs: the name is spelled in).
  if(ADVANCEDENTRYSILENT_RUNTIME_TRIMS)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL advancedentrysilent_link_shipped_libraries [[${target}]])")
  endif()
endfunction()

# The project's static and object libraries among ITEMS (link items) mapped
# to their builds for the shipped DLLs, made on first use; into OUT.
function(advancedentrysilent_shipped_items out)
  set(mapped)
  foreach(item IN LISTS ARGN)
    set(name "${item}")
    set(wrappers "")
    while(name MATCHES "^\\$<(LINK_ONLY|BUILD_INTERFACE):(.+)>$")
      list(APPEND wrappers "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
    endwhile()
    if(TARGET "${name}" AND NOT name MATCHES "\\.shipped$")
      get_target_property(imported "${name}" IMPORTED)
      get_target_property(type "${name}" TYPE)
      if(NOT imported AND (type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
         AND NOT name STREQUAL "AdvancedEntrySilentRuntime")
        advancedentrysilent_shipped_library("${name}")
        set(name "${name}.shipped")
      endif()
    endif()
    list(REVERSE wrappers)
    foreach(wrapper IN LISTS wrappers)
      set(name "$<${wrapper}:${name}>")
    endforeach()
    list(APPEND mapped "${name}")
  endforeach()
  set(${out} "${mapped}" PARENT_SCOPE)
endfunction()

# LIBRARY.shipped: LIBRARY's sources and settings, built with the shipped
# DLLs' compiler and linking the shipped builds of its own libraries.
function(advancedentrysilent_shipped_library library)
  set(twin ${library}.shipped)
  if(TARGET ${twin})
    return()
  endif()
  get_target_property(type ${library} TYPE)
  get_target_property(sources ${library} SOURCES)
  get_target_property(source_dir ${library} SOURCE_DIR)
  get_target_property(binary_dir ${library} BINARY_DIR)
  set(absolute)
  foreach(source IN LISTS sources)
    if(IS_ABSOLUTE "${source}" OR source MATCHES "^\\$<")
      list(APPEND absolute "${source}")
    elseif(EXISTS "${source_dir}/${source}")
      list(APPEND absolute "${source_dir}/${source}")
    else()
      list(APPEND absolute "${binary_dir}/${source}")
    endif()
  endforeach()
  if(type STREQUAL "OBJECT_LIBRARY")
    add_library(${twin} OBJECT ${absolute})
  else()
    add_library(${twin} STATIC ${absolute})
  endif()
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES
                   INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                   INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_LINK_OPTIONS)
    get_target_property(value ${library} ${property})
    if(value)
      set_property(TARGET ${twin} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${library} ${property})
    if(value)
      advancedentrysilent_shipped_items(mapped ${value})
      set_property(TARGET ${twin} PROPERTY ${property} "${mapped}")
    endif()
  endforeach()
  set_target_properties(${twin} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/shipped)
  advancedentrysilent_shipped_compiler(${twin})
endfunction()

# Deferred to the end of the project: TARGET links the shipped builds.
function(advancedentrysilent_link_shipped_libraries target)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value)
      advancedentrysilent_shipped_items(mapped ${value})
      set_property(TARGET ${target} PROPERTY ${property} "${mapped}")
    endif()
  endforeach()
endfunction()
