// Test-only: an application name as the core's Win32 steps take it (both
// spellings), made from UTF-16 the way the exports make it. Memory never
// runs out in the tests, so a name that cannot be made fails the test.
#pragma once

#include "Configuration.h"

#include <gtest/gtest.h>

namespace TestSupport {

inline AdvancedEntrySilent::AppNameText CoreAppName(AdvancedEntrySilent::WideView name)
{
    AdvancedEntrySilent::AppNameText appName;
    EXPECT_TRUE(AdvancedEntrySilent::AppNameFromWide(name, appName));
    return appName;
}

}  // namespace TestSupport
