// The enumerations of CRegistry2, which fill standard library containers, in
// an object of their own: built as the library user's code is (an
// allocation that fails throws std::bad_alloc through them, and the key is
// closed on the way), and linked by no shipped DLL.
#include "CRegistry2.h"

#include <cstring>

namespace {

// A name that does not fit in this many bytes with its NUL ends the walk.
constexpr DWORD kNameRoom = 260;

// Closes the key of an enumeration also when an append throws.
class CloseOnExit {
public:
    explicit CloseOnExit(CRegistry2& registry) : registry_(registry) {}
    ~CloseOnExit() { registry_.ClosePath(); }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    CRegistry2& registry_;
};

}  // namespace

bool CRegistry2::GetSubKeys(HKEY root, const char* path, std::vector<std::string>& list)
{
    if (!OpenPathRead(root, path))
        return false;
    CloseOnExit closer(*this);
    char name[kNameRoom];
    for (DWORD index = 0;; ++index) {
        ZeroMemory(name, sizeof name);
        if (RegEnumKeyA(KeyHandle, index, name, kNameRoom) != ERROR_SUCCESS)
            return true;
        list.emplace_back(name);
    }
}

bool CRegistry2::GetValueNames(HKEY root, const char* path, std::vector<std::string>& list)
{
    if (!OpenPathRead(root, path))
        return false;
    CloseOnExit closer(*this);
    char name[kNameRoom];
    for (DWORD index = 0;; ++index) {
        ZeroMemory(name, sizeof name);
        DWORD nameLength = kNameRoom;
        DWORD type = 0;
        if (RegEnumValueA(KeyHandle, index, name, &nameLength, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
            return true;
        list.emplace_back(name);
    }
}
