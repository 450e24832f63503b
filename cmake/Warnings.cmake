# Warning flags for every target of the project.
option(QUENBY_WERROR "Treat warnings as errors" OFF)

function(quenby_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wpedantic)
  if(QUENBY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
