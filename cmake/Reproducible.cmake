# Builds that give the same bytes wherever and whenever they run: no source
# or build folder in the objects (__FILE__, debug info), and no link time in
# the PE header (its time stamp stays 0).
add_compile_options(
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
  -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
