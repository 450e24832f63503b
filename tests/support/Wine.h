// Test helper: whether the test runs under Wine, for the tests that need
// what only Wine gives (Unix paths, /bin/sh, symlinks made with ln -s, tmpfs
// drives, a code page from LC_ALL, a shell folder that a throwaway prefix
// may have moved) and skip themselves elsewhere.
#pragma once

#include <gtest/gtest.h>

namespace TestSupport {

// True when ntdll.dll exports wine_get_version, as every Wine does and no
// Windows does.
bool UnderWine();

}  // namespace TestSupport

// Skips the running test, saying `why` it needs Wine, when it does not run
// under Wine. In a SetUp, the test body and a derived SetUp then check
// IsSkipped(); TearDown still runs.
#define SKIP_UNLESS_WINE(why)                                                     \
    do {                                                                          \
        if (!::TestSupport::UnderWine())                                          \
            GTEST_SKIP() << "needs Wine (not Windows): " << why;                  \
    } while (false)
