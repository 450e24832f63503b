// A registry key wrapper over the ANSI Win32 registry API.
//
// Each operation but ClosePath names a root key (a predefined root such as
// HKEY_LOCAL_MACHINE, or any open key handle) and a path below it, opens the
// key, does one thing and closes the key again before it returns, on every
// path. Only OpenPathRead and OpenPathWrite leave their key open in KeyHandle
// for the caller to close with ClosePath. No registry-view flag is added: a
// 32-bit process on 64-bit Windows sees the 32-bit view.
//
// The fields tell the outcome of the last value operation. They are written
// only once the key is open: when the open fails, every field but KeyHandle
// keeps what it held. One object serves one caller at a time.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CRegistry2 {
public:
    // Room that GetKeyValue offers to the query, in bytes.
    static constexpr DWORD kValueRoom = 256;

    // The key of the last OpenPathRead, OpenPathWrite or DeleteKey (the value
    // and enumeration operations open through the first two). ClosePath
    // closes it and keeps the value.
    HKEY  KeyHandle = nullptr;
    // The registry type (REG_SZ, REG_DWORD, ...) the last value query reported.
    DWORD ValueType = 0;
    // The data of the last GetKeyValue: 256 bytes offered to the query and one
    // more for a terminator. Not cleared before a query: bytes past the new
    // data keep what an earlier read left, except that data bringing no NUL
    // of its own gets one right after it, so the text is always terminated.
    char  ValueBuffer[kValueRoom + 1] = {};
    // Before a query the room offered; after it what the registry reported:
    // the bytes stored, or the bytes needed on ERROR_MORE_DATA. After
    // SetKeyValue, the bytes written (text length + 1).
    DWORD ValueSize = 0;
    // The Windows result code of the last value query or value write.
    LONG  LastResult = ERROR_SUCCESS;

    // Opens root\path with KEY_READ into KeyHandle. True on success; the key
    // then stays open until ClosePath.
    bool OpenPathRead(HKEY root, const char* path);
    // Opens root\path with KEY_ALL_ACCESS into KeyHandle; as OpenPathRead.
    bool OpenPathWrite(HKEY root, const char* path);
    // Creates root\path and every missing key along it (non-volatile,
    // KEY_ALL_ACCESS) with a handle of its own, closed again. True when the
    // key exists afterwards, created now or before. No field changes.
    bool CreatePath(HKEY root, const char* path);
    // Closes KeyHandle (which keeps the closed handle's value) and returns
    // RegCloseKey's code. Call it only while an opened key is held.
    LONG ClosePath();

    // Deletes the subkey `name` of root\path, which must have no subkeys of
    // its own. Returns the open's code when root\path cannot be opened
    // (nothing else happens), otherwise RegDeleteKeyA's code; the parent is
    // flushed and closed either way. LastResult is not written.
    LONG DeleteKey(HKEY root, const char* path, const char* name);

    // Reads the value `name` of any type into ValueBuffer (256 bytes offered).
    // Returns ValueBuffer, or null when the key cannot be opened (no field
    // changes) or the query fails (LastResult holds the code; on
    // ERROR_MORE_DATA, ValueSize the bytes needed).
    char* GetKeyValue(HKEY root, const char* path, const char* name);
    // Reads a value of at most 4 bytes, of any type, straight into *value
    // (a shorter value writes only its bytes). True on success; fields as above.
    bool GetKeyValueDword(HKEY root, const char* path, const char* name, DWORD* value);
    // Reads a value of at most `size` bytes, of any type, into `data`. A
    // negative size offers no room (ERROR_MORE_DATA unless the value is empty).
    bool GetKeyValueBinary(HKEY root, const char* path, const char* name, BYTE* data, int size);

    // Stores `text` (not null) as REG_SZ with its NUL. The key must exist:
    // when it cannot be opened for full access nothing is written, nothing is
    // created and no field changes. Otherwise ValueSize and LastResult tell.
    void SetKeyValue(HKEY root, const char* path, const char* name, const char* text);
    // Stores `value` as REG_DWORD; as SetKeyValue, but ValueSize is not written.
    void SetKeyValueDword(HKEY root, const char* path, const char* name, DWORD value);

    // Append the names of root\path's subkeys, or of its values, to `list`
    // (not cleared first) in the registry's enumeration order. The walk ends
    // at the first call that does not succeed, whatever the reason (a name
    // that does not fit in 260 bytes with its NUL included), and the result
    // is then true. False, with the list untouched, when the key cannot be
    // opened. std::bad_alloc from an append reaches the caller after the key
    // is closed.
    bool GetSubKeys(HKEY root, const char* path, std::vector<std::string>& list);
    bool GetValueNames(HKEY root, const char* path, std::vector<std::string>& list);
};
