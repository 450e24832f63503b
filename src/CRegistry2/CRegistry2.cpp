#include "CRegistry2.h"

#include <cstring>

bool CRegistry2::OpenPathRead(HKEY root, const char* path)
{
    return RegOpenKeyExA(root, path, 0, KEY_READ, &KeyHandle) == ERROR_SUCCESS;
}

bool CRegistry2::OpenPathWrite(HKEY root, const char* path)
{
    return RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS, &KeyHandle) == ERROR_SUCCESS;
}

bool CRegistry2::CreatePath(HKEY root, const char* path)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

LONG CRegistry2::ClosePath()
{
    return RegCloseKey(KeyHandle);
}

LONG CRegistry2::DeleteKey(HKEY root, const char* path, const char* name)
{
    const LONG opened = RegOpenKeyExA(root, path, 0, KEY_WRITE, &KeyHandle);
    if (opened != ERROR_SUCCESS)
        return opened;
    // The result is kept in a local so that the flush and the close run after a failed deletion
    // too, and the caller still gets the deletion's own code.
    const LONG deleted = RegDeleteKeyA(KeyHandle, name);
    RegFlushKey(KeyHandle);
    ClosePath();
    return deleted;
}

char* CRegistry2::GetKeyValue(HKEY root, const char* path, const char* name)
{
    if (!OpenPathRead(root, path))
        return nullptr;
    // One byte less than the buffer holds: 256 bytes of data without a NUL leave ValueSize at 256,
    // and index 256 is still there for the terminator.
    ValueSize = kValueRoom;
    LastResult = RegQueryValueExA(KeyHandle, name, nullptr, &ValueType, reinterpret_cast<BYTE*>(ValueBuffer),
                                  &ValueSize);
    ClosePath();
    if (LastResult != ERROR_SUCCESS)
        return nullptr;
    // Data that brings no NUL of its own (a string stored without one, a
    // value of another type) gets one right after it.
    if (!std::memchr(ValueBuffer, '\0', ValueSize))
        ValueBuffer[ValueSize] = '\0';
    return ValueBuffer;
}

bool CRegistry2::GetKeyValueDword(HKEY root, const char* path, const char* name, DWORD* value)
{
    // The stored type is not compared with REG_DWORD: four bytes of REG_BINARY are accepted, while
    // an eight-byte value fails with ERROR_MORE_DATA. A caller that cares looks at ValueType.
    return GetKeyValueBinary(root, path, name, reinterpret_cast<BYTE*>(value), sizeof(DWORD));
}

bool CRegistry2::GetKeyValueBinary(HKEY root, const char* path, const char* name, BYTE* data, int size)
{
    if (!OpenPathRead(root, path))
        return false;
    // A negative size offers no room; read as unsigned it would let the
    // registry write far past the caller's buffer.
    ValueSize = size < 0 ? 0 : static_cast<DWORD>(size);
    LastResult = RegQueryValueExA(KeyHandle, name, nullptr, &ValueType, data, &ValueSize);
    ClosePath();
    return LastResult == ERROR_SUCCESS;
}

void CRegistry2::SetKeyValue(HKEY root, const char* path, const char* name, const char* text)
{
    if (!OpenPathWrite(root, path))
        return;
    // The terminator counts as part of the stored data, so "abc" is written as 4 bytes.
    ValueSize = static_cast<DWORD>(lstrlenA(text)) + 1;
    LastResult = RegSetValueExA(KeyHandle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), ValueSize);
    ClosePath();
}

void CRegistry2::SetKeyValueDword(HKEY root, const char* path, const char* name, DWORD value)
{
    if (!OpenPathWrite(root, path))
        return;
    LastResult = RegSetValueExA(KeyHandle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ClosePath();
}
