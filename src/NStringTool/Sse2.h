// Whether the string tools take their SSE2 paths: where the compiler may use
// SSE2, unless NSTRINGTOOL_NO_SSE2 is defined (CMake option
// ADVANCEDENTRYSILENT_NO_SSE2), which builds the portable fallbacks instead
// so that they can be tested and fuzzed on any machine.
#pragma once

#if defined(__SSE2__) && !defined(NSTRINGTOOL_NO_SSE2)
#define NSTRINGTOOL_SSE2 1
#include <emmintrin.h>
#else
#define NSTRINGTOOL_SSE2 0
#endif
