// Force-included into the shipped DLLs' sources (-include). libstdc++ links
// its prebuilt std::string whole (string-inst.o, about 33 KB, kept entire
// because .eh_frame refers to every member) wherever a member is called that
// its headers declare as an extern template. The value -1, which libstdc++
// itself uses for its assertion builds, turns off those declarations for
// basic_string only: the members a DLL calls are instantiated in its own
// objects, and the rest never reach it. c++config.h is guarded, so the
// value holds for every header included later. Valid for the toolchain
// src/Runtime/CMakeLists.txt checks (GCC 12's libstdc++).
#pragma once

#ifdef __cplusplus
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
#endif
