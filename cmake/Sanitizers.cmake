# AddressSanitizer and UndefinedBehaviorSanitizer for native builds.
option(QUENBY_SANITIZE "Build with -fsanitize=address,undefined" OFF)

if(QUENBY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
