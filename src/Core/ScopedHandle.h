// A kernel handle that is closed when it goes out of scope.
#pragma once

#include <windows.h>

namespace AdvancedEntrySilent {

// The share mode of every open of the plug-in's: it stands in no other
// program's way (a reader, a virus scanner, a second writer).
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ~ScopedHandle() { Close(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }

    // Takes over `handle`, closing the one held before.
    void Reset(HANDLE handle)
    {
        Close();
        handle_ = handle;
    }

    // Gives up the handle without closing it.
    HANDLE Release()
    {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

    // Closes the handle now; false when CloseHandle fails. Closing an
    // invalid handle does nothing and succeeds.
    bool Close()
    {
        if (!Valid())
            return true;
        const BOOL closed = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed != FALSE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace AdvancedEntrySilent
