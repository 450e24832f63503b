# The functions behind the list of shipped DLLs (cmake/ShippedDlls.cmake,
# which says what each line holds). A line is kept as the global property
# ADVANCEDENTRYSILENT_SHIPPED_DLL_<NAME>, the names in the order of the list
# as ADVANCEDENTRYSILENT_SHIPPED_DLLS; advancedentrysilent_shipped_fields()
# reads a line back.

set(ADVANCEDENTRYSILENT_READER_X64_BIN "${PROJECT_SOURCE_DIR}/build/win64/bin" CACHE PATH
    "Folder of the win64 build's programs: the 64-bit AdvancedEntrySilentReader.dll and reader-probe.exe")

# The fields of a line, in the order of shipped-dlls.txt's columns.
set(ADVANCEDENTRYSILENT_SHIPPED_COLUMNS arch target file packaged def imports budget lzma sse2 what)

function(advancedentrysilent_ships name arch target built packaged budget what)
  cmake_parse_arguments(ARG "NO_SSE2" "LZMA_BUDGET" "IMPORTS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR NOT arch MATCHES "^(x86|x64)$" OR NOT budget MATCHES "^[0-9]+$"
     OR (DEFINED ARG_LZMA_BUDGET AND NOT ARG_LZMA_BUDGET MATCHES "^[0-9]+$"))
    message(FATAL_ERROR "advancedentrysilent_ships(${name}): expected NAME x86|x64 TARGET BUILT PACKAGED BUDGET WHAT"
                        " [LZMA_BUDGET BYTES] [IMPORTS DLL...] [NO_SSE2], got: ${ARGV}")
  endif()
  if(NOT WIN32)
    return()
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(own x64)
  else()
    set(own x86)
  endif()
  if(arch STREQUAL own)
    set(bin ${CMAKE_BINARY_DIR}/bin)
    get_property(declared GLOBAL PROPERTY ADVANCEDENTRYSILENT_SHIPPED_TARGETS)
    if(NOT TARGET ${target} OR NOT target IN_LIST declared)
      message(FATAL_ERROR "advancedentrysilent_ships(${name}): ${target} is not a DLL this build ships"
                          " (advancedentrysilent_shipped_dll)")
    endif()
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    get_target_property(output ${target} OUTPUT_NAME)
    if(NOT "${folder}/${output}.dll" STREQUAL "${bin}/${built}")
      message(FATAL_ERROR "advancedentrysilent_ships(${name}): ${target} is built as ${folder}/${output}.dll,"
                          " not as ${bin}/${built}")
    endif()
  elseif(arch STREQUAL x64)
    # The win32 build's tests and size table read the win64 build's reader.
    set(bin ${ADVANCEDENTRYSILENT_READER_X64_BIN})
  else()
    return()
  endif()

  # The exports are the ones its .def file names (the same file in both
  # architectures' builds of a target).
  set(def -)
  if(TARGET ${target})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.def$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE def)
      endif()
    endforeach()
  endif()
  if(ARG_IMPORTS)
    list(JOIN ARG_IMPORTS "|" imports)
  else()
    set(imports -)
  endif()
  set(lzma -)
  if(DEFINED ARG_LZMA_BUDGET)
    set(lzma ${ARG_LZMA_BUDGET})
  endif()
  if(ARG_NO_SSE2)
    set(sse2 none)
  else()
    set(sse2 required)
  endif()
  set_property(GLOBAL APPEND PROPERTY ADVANCEDENTRYSILENT_SHIPPED_DLLS ${name})
  set_property(GLOBAL PROPERTY ADVANCEDENTRYSILENT_SHIPPED_DLL_${name}
               ${arch} ${target} ${bin}/${built} ${packaged} ${def} ${imports} ${budget} ${lzma} ${sse2} "${arch}, ${what}")
endfunction()

# advancedentrysilent_shipped_fields(NAME PREFIX): the line NAME's fields as
# PREFIX_arch, PREFIX_target, PREFIX_file, ... (ADVANCEDENTRYSILENT_SHIPPED_COLUMNS).
function(advancedentrysilent_shipped_fields name prefix)
  get_property(line GLOBAL PROPERTY ADVANCEDENTRYSILENT_SHIPPED_DLL_${name})
  if(NOT line)
    message(FATAL_ERROR "advancedentrysilent_shipped_fields: no shipped DLL ${name}")
  endif()
  set(index 0)
  foreach(column IN LISTS ADVANCEDENTRYSILENT_SHIPPED_COLUMNS)
    list(GET line ${index} value)
    set(${prefix}_${column} "${value}" PARENT_SCOPE)
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# advancedentrysilent_shipped_targets(OUT): the targets of the shipped DLLs
# this build makes, for the tests that load them all.
function(advancedentrysilent_shipped_targets out)
  set(targets)
  get_property(names GLOBAL PROPERTY ADVANCEDENTRYSILENT_SHIPPED_DLLS)
  foreach(name IN LISTS names)
    advancedentrysilent_shipped_fields(${name} dll)
    if(TARGET ${dll_target} AND dll_file MATCHES "^${CMAKE_BINARY_DIR}/")
      list(APPEND targets ${dll_target})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES targets)
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes the list to FILE for the scripts, after checking that every DLL the
# build ships has its line.
function(advancedentrysilent_write_shipped_list file)
  get_property(names GLOBAL PROPERTY ADVANCEDENTRYSILENT_SHIPPED_DLLS)
  get_property(declared GLOBAL PROPERTY ADVANCEDENTRYSILENT_SHIPPED_TARGETS)
  set(listed)
  list(JOIN ADVANCEDENTRYSILENT_SHIPPED_COLUMNS "\t" header)
  set(text "# name\t${header}\n")
  foreach(name IN LISTS names)
    get_property(line GLOBAL PROPERTY ADVANCEDENTRYSILENT_SHIPPED_DLL_${name})
    list(GET line 1 target)
    list(APPEND listed ${target})
    list(JOIN line "\t" fields)
    string(APPEND text "${name}\t${fields}\n")
  endforeach()
  foreach(target IN LISTS declared)
    if(NOT target IN_LIST listed)
      message(FATAL_ERROR "${target} is a shipped DLL without its line in cmake/ShippedDlls.cmake")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()
