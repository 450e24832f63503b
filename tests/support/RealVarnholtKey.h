// The product's key in the machine's real registry, for tests that call
// EntryPoint0 without redirecting HKEY_LOCAL_MACHINE.
#pragma once

#include "RegistrySandbox.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace TestSupport {

// HKLM\SOFTWARE\Varnholt of the prefix, with everything below it, removed
// when made (a crashed run's leftovers) and again when destroyed, so that a
// test leaves the machine as a fresh prefix has it.
class RealVarnholtKey {
public:
    RealVarnholtKey() { Remove(); }
    ~RealVarnholtKey() { Remove(); }
    RealVarnholtKey(const RealVarnholtKey&) = delete;
    RealVarnholtKey& operator=(const RealVarnholtKey&) = delete;

private:
    static void Remove()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt");
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt")) << "HKLM\\SOFTWARE\\Varnholt stays";
    }
};

}  // namespace TestSupport
