# Warning flags for every target of the project.
option(ADVANCEDENTRYSILENT_WERROR "Treat warnings as errors" OFF)

function(advancedentrysilent_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wpedantic)
  if(ADVANCEDENTRYSILENT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
