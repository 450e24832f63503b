# find_package(AdvancedEntrySilent) from the release zip's Reader folder
# (CMAKE_PREFIX_PATH=<unzipped>/Reader, or AdvancedEntrySilent_DIR=<unzipped>/Reader/cmake):
#   AdvancedEntrySilent::Reader   AdvancedEntrySilentReader.dll of the consumer's
#                                 architecture (x86 or x64, by CMAKE_SIZEOF_VOID_P),
#                                 its headers, and the import library of its
#                                 toolchain: AdvancedEntrySilentReader.lib for MSVC
#                                 and clang-cl, libAdvancedEntrySilentReader.dll.a
#                                 for MinGW.
# The only component is Reader. The DLL must be copied beside the program:
#   add_custom_command(TARGET app POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
#                      $<TARGET_FILE:AdvancedEntrySilent::Reader> $<TARGET_FILE_DIR:app>)
get_filename_component(_advancedentrysilent_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_advancedentrysilent_arch x64)
else()
  set(_advancedentrysilent_arch x86)
endif()
set(_advancedentrysilent_lib "${_advancedentrysilent_root}/lib/${_advancedentrysilent_arch}")
if(MSVC OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC")
  set(_advancedentrysilent_implib "${_advancedentrysilent_lib}/AdvancedEntrySilentReader.lib")
else()
  set(_advancedentrysilent_implib "${_advancedentrysilent_lib}/libAdvancedEntrySilentReader.dll.a")
endif()

foreach(_advancedentrysilent_component IN LISTS AdvancedEntrySilent_FIND_COMPONENTS)
  if(NOT _advancedentrysilent_component STREQUAL "Reader")
    set(AdvancedEntrySilent_FOUND FALSE)
    set(AdvancedEntrySilent_NOT_FOUND_MESSAGE
        "the release zip's Reader folder has the component Reader only, not ${_advancedentrysilent_component}")
    return()
  endif()
endforeach()
if(NOT EXISTS "${_advancedentrysilent_implib}")
  set(AdvancedEntrySilent_FOUND FALSE)
  set(AdvancedEntrySilent_NOT_FOUND_MESSAGE "no ${_advancedentrysilent_implib}")
  return()
endif()

if(NOT TARGET AdvancedEntrySilent::Reader)
  add_library(AdvancedEntrySilent::Reader SHARED IMPORTED)
  set_target_properties(AdvancedEntrySilent::Reader PROPERTIES
    IMPORTED_LOCATION "${_advancedentrysilent_lib}/AdvancedEntrySilentReader.dll"
    IMPORTED_IMPLIB "${_advancedentrysilent_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_advancedentrysilent_root}/include")
endif()
set(AdvancedEntrySilent_Reader_FOUND TRUE)
