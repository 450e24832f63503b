// A registry key that is closed when it goes out of scope: the one holder of
// an open key in the core (CRegistry2 is EntryPoint0's own wrapper).
#pragma once

#include <windows.h>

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

}  // namespace AdvancedEntrySilent
