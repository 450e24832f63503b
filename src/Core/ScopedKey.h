// A registry key that is closed when it goes out of scope: the one holder of
// an open key in the core (CRegistry2 is EntryPoint0's own wrapper), and
// what the steps do with keys below HKEY_LOCAL_MACHINE in its 32-bit view.
#pragma once

#include <windows.h>

#include <optional>

namespace AdvancedEntrySilent {

class ScopedKey {
public:
    ScopedKey() = default;
    ~ScopedKey() { Close(); }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

    bool Valid() const { return key_ != nullptr; }
    HKEY Get() const { return key_; }
    // For the open or create call that fills it; closes the key held before.
    HKEY* Receive()
    {
        Close();
        return &key_;
    }
    void Close()
    {
        if (key_ != nullptr)
            RegCloseKey(key_);
        key_ = nullptr;
    }

private:
    HKEY key_ = nullptr;
};

// How many values and subkeys `key` holds together; nullopt with `code`
// set when it cannot be asked.
std::optional<DWORD> KeyEntryCount(HKEY key, LONG& code);

enum class EmptyKey {
    Gone,      // deleted, or it was never there
    Kept,      // it holds a value or a subkey, and stays
    Failed,    // it could not be opened, asked or deleted
};

// Deletes HKLM\`parentPath`\`name` (32-bit view) while it holds no value
// and no subkey.
EmptyKey DeleteKeyIfEmpty(const wchar_t* parentPath, const wchar_t* name);

}  // namespace AdvancedEntrySilent
