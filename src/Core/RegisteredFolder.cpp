// The registered folder read back (DataFolderRegistration.h), in an object
// of its own: the DLLs that only register it do not link it.
#include "DataFolderRegistration.h"

#include "ScopedKey.h"


namespace AdvancedEntrySilent {

LONG ReadRegisteredFolder(WideText& folder)
{
    ScopedKey key;
    LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKeyPathWide, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.Receive());
    if (result != ERROR_SUCCESS)
        return result;
    Block<BYTE> data;
    if (!data.Allocate(MAX_PATH * sizeof(wchar_t)))
        return ERROR_NOT_ENOUGH_MEMORY;
    DWORD type = REG_NONE;
    DWORD bytes = 0;
    // The value may grow between the two calls: ask again with its new size.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bytes = static_cast<DWORD>(data.size());
        result = RegQueryValueExW(key.Get(), kValueNameWide, nullptr, &type, data.data(), &bytes);
        if (result != ERROR_MORE_DATA)
            break;
        if (!data.Allocate(static_cast<std::size_t>(bytes) + sizeof(wchar_t)))
            return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (result != ERROR_SUCCESS)
        return result;
    if (type != REG_SZ)
        return ERROR_DATATYPE_MISMATCH;
    // The text up to its first NUL; a value stored without one ends with its data.
    const wchar_t* text = reinterpret_cast<const wchar_t*>(data.data());
    std::size_t length = 0;
    while (length < bytes / sizeof(wchar_t) && text[length] != L'\0')
        ++length;
    return folder.Assign(WideView(text, length)) ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace AdvancedEntrySilent
