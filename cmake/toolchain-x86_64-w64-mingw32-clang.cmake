# Cross build for 64-bit Windows (the reader for 64-bit applications) with
# Debian's Clang 14 and lld, as the i686 one (clang-mingw.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ADVANCEDENTRYSILENT_CLANG_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw.cmake)
