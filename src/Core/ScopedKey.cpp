#include "ScopedKey.h"

namespace AdvancedEntrySilent {

std::optional<DWORD> KeyEntryCount(HKEY key, LONG& code)
{
    DWORD subKeys = 0;
    DWORD values = 0;
    code = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr);
    if (code != ERROR_SUCCESS)
        return std::nullopt;
    return subKeys + values;
}

EmptyKey DeleteKeyIfEmpty(const wchar_t* parentPath, const wchar_t* name)
{
    constexpr REGSAM kView = KEY_WOW64_32KEY;
    ScopedKey parent;
    LONG code = RegOpenKeyExW(HKEY_LOCAL_MACHINE, parentPath, 0, KEY_QUERY_VALUE | kView, parent.Receive());
    if (code == ERROR_FILE_NOT_FOUND)
        return EmptyKey::Gone;
    if (code != ERROR_SUCCESS)
        return EmptyKey::Failed;
    {
        ScopedKey child;
        code = RegOpenKeyExW(parent.Get(), name, 0, KEY_QUERY_VALUE | kView, child.Receive());
        if (code == ERROR_FILE_NOT_FOUND)
            return EmptyKey::Gone;
        if (code != ERROR_SUCCESS)
            return EmptyKey::Failed;
        const std::optional<DWORD> entries = KeyEntryCount(child.Get(), code);
        if (!entries)
            return EmptyKey::Failed;
        if (*entries != 0)
            return EmptyKey::Kept;
    }
    code = RegDeleteKeyW(parent.Get(), name);
    return code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND ? EmptyKey::Gone : EmptyKey::Failed;
}

}  // namespace AdvancedEntrySilent
