// Test helpers for code that works on the real registry: a per-test key
// below HKEY_CURRENT_USER, raw reads and writes that bypass the code under
// test, and probes for open handles and granted rights.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// HKCU\Software\AdvancedEntrySilentTests\<suite>\<test> of the running test. Removed with
// everything below it when made (leftovers of a crashed run) and again when
// destroyed. Handle() is open with KEY_ALL_ACCESS for the object's life.
class RegistrySandbox {
public:
    // `options` is REG_OPTION_NON_VOLATILE or REG_OPTION_VOLATILE.
    explicit RegistrySandbox(DWORD options = REG_OPTION_NON_VOLATILE);
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    HKEY Handle() const { return key_; }
    // The path below HKEY_CURRENT_USER.
    const std::string& Path() const { return path_; }

    // Creates `subPath` below the sandbox (every missing level), non-volatile
    // or volatile. Fails the test when it cannot.
    void CreateKey(const std::string& subPath, DWORD options = REG_OPTION_NON_VOLATILE) const;
    // Gives the existing key `subPath` a protected DACL that grants Everyone
    // exactly `rights` plus WRITE_DAC and DELETE (so that the sandbox can
    // still be removed). The registry checks it on every open.
    void Restrict(const std::string& subPath, REGSAM rights) const;

private:
    void Remove();

    std::string path_;
    HKEY key_ = nullptr;
};

struct RawValue {
    DWORD type = 0;
    std::string bytes;  // exactly the bytes stored, NUL included if stored
};

// Stores `bytes` under root\subPath, which must exist (cbData = bytes.size()).
void SetRawValue(HKEY root, const std::string& subPath, const std::string& name, DWORD type,
                 const std::string& bytes);
// The stored value, or nullopt when the key or the value is missing. `view`
// is 0 (the process's own registry view), KEY_WOW64_32KEY or KEY_WOW64_64KEY.
std::optional<RawValue> ReadRawValue(HKEY root, const std::string& subPath, const std::string& name,
                                     REGSAM view = 0);
bool KeyExists(HKEY root, const std::string& subPath, REGSAM view = 0);
// True for a 32-bit process on 64-bit Windows (a WOW64 Wine prefix): the
// registry then has a 64-bit view beside the process's own 32-bit one.
bool RunsUnderWow64();
// Subkey and value names in the registry's index order, read with room for
// the longest names the registry allows.
std::vector<std::string> RawSubKeys(HKEY root, const std::string& subPath);
std::vector<std::string> RawValueNames(HKEY root, const std::string& subPath);

// RegQueryInfoKeyA's code for `key`: ERROR_INVALID_HANDLE (6) once closed.
LONG QueryKeyInfo(HKEY key);
// How many handles of this process and others refer to the key object that
// `key` is open on (NtQueryObject), or 0 when it cannot be asked.
unsigned long HandleCount(HKEY key);
// The access that `key` was opened with (NtQueryObject).
ACCESS_MASK GrantedAccess(HKEY key);

// "0x" and eight hex digits, for messages.
std::string Hex(unsigned long value);

}  // namespace TestSupport
