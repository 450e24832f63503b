#include "KeptState.h"

#include "DataFolderRegistration.h"

#include <utility>

namespace AdvancedEntrySilent {
namespace {

constexpr const wchar_t* kContainer = L"" ADVANCEDENTRYSILENT_KEY_PATH "\\KeptState";
constexpr const wchar_t* kCompleteValue = L"Complete";
constexpr REGSAM kView = KEY_WOW64_32KEY;
constexpr std::size_t kLongestPart = 64;

// The levels a state's creation may make, the deepest first.
constexpr KeyLevel kLevels[] = {
    {kKeyPathWide, L"KeptState"},
    kKeyLevels[0],
    kKeyLevels[1],
};
constexpr std::size_t kLevelCount = sizeof kLevels / sizeof kLevels[0];

bool IsUsablePart(WideView part)
{
    if (part.empty() || part.size() > kLongestPart)
        return false;
    for (const wchar_t c : part) {
        const bool usable = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
                            c == L'{' || c == L'}' || c == L'-';
        if (!usable)
            return false;
    }
    return true;
}

// "<step> <product> <nonce> ", which the digit of the levels made follows,
// in `prefix`, with room for the digit; false when there is no memory.
bool NamePrefix(const wchar_t* step, const InstallIdentity& identity, WideText& prefix)
{
    const WideView stepName = step;
    return prefix.Reserve(stepName.size() + identity.Product.size() + identity.Nonce.size() + 4) &&
           prefix.Append(stepName) && prefix.Append(L' ') && prefix.Append(identity.Product) &&
           prefix.Append(L' ') && prefix.Append(identity.Nonce) && prefix.Append(L' ');
}

// `parent`\`name` in `path`; false when there is no memory.
bool KeyPath(WideView parent, WideView name, WideText& path)
{
    path.clear();
    return path.Reserve(parent.size() + 1 + name.size()) && path.Append(parent) && path.Append(L'\\') &&
           path.Append(name);
}

bool KeyExists(const wchar_t* path)
{
    ScopedKey key;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | kView, key.Receive()) == ERROR_SUCCESS;
}

// Deletes `level` when it holds no value and no key; false when it stays.
bool DeleteIfEmpty(const KeyLevel& level)
{
    return DeleteKeyIfEmpty(level.Parent, level.Name) == EmptyKey::Gone;
}

// The name below the container that starts with `prefix` and ends in the
// digit of the levels made: ERROR_SUCCESS with `name` and `levels`, or
// ERROR_FILE_NOT_FOUND.
LONG FindState(WideView prefix, WideText& name, std::size_t& levels)
{
    ScopedKey container;
    LONG status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kContainer, 0, KEY_ENUMERATE_SUB_KEYS | kView, container.Receive());
    if (status != ERROR_SUCCESS)
        return status == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : status;
    wchar_t buffer[256];  // a key name has at most 255 characters
    status = ERROR_FILE_NOT_FOUND;
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof buffer / sizeof buffer[0];
        const LONG listed = RegEnumKeyExW(container.Get(), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (listed == ERROR_MORE_DATA)
            continue;
        if (listed != ERROR_SUCCESS)
            break;
        const WideView candidate(buffer, length);
        if (candidate.size() == prefix.size() + 1 && candidate.StartsWith(prefix)) {
            const wchar_t digit = candidate.back();
            if (digit >= L'0' && digit < static_cast<wchar_t>(L'0' + kLevelCount + 1)) {
                if (!name.Assign(candidate))
                    return ERROR_NOT_ENOUGH_MEMORY;
                levels = static_cast<std::size_t>(digit - L'0');
                status = ERROR_SUCCESS;
                break;
            }
        }
    }
    return status;
}

}  // namespace

bool IsUsableIdentity(const InstallIdentity& identity)
{
    return IsUsablePart(identity.Product) && IsUsablePart(identity.Nonce);
}

LONG KeptState::Create(const wchar_t* step, const InstallIdentity& identity)
{
    if (!IsUsableIdentity(identity))
        return ERROR_INVALID_PARAMETER;
    if (Open(step, identity) == ERROR_SUCCESS) {
        key_.Close();
        return ERROR_ALREADY_EXISTS;
    }
    WideText name;
    WideText path;
    if (!NamePrefix(step, identity, name))
        return ERROR_NOT_ENOUGH_MEMORY;
    std::size_t levels = 0;
    while (levels < kLevelCount) {
        if (!KeyPath(kLevels[levels].Parent, kLevels[levels].Name, path))
            return ERROR_NOT_ENOUGH_MEMORY;
        if (KeyExists(path.c_str()))
            break;
        ++levels;
    }
    if (!name.Append(static_cast<wchar_t>(L'0' + levels)) || !KeyPath(kContainer, name, path))
        return ERROR_NOT_ENOUGH_MEMORY;
    name_ = std::move(name);
    levelsMade_ = levels;
    return RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_QUERY_VALUE | KEY_SET_VALUE | kView, nullptr, key_.Receive(), nullptr);
}

LONG KeptState::Open(const wchar_t* step, const InstallIdentity& identity)
{
    key_.Close();
    if (!IsUsableIdentity(identity))
        return ERROR_FILE_NOT_FOUND;
    WideText prefix;
    WideText path;
    if (!NamePrefix(step, identity, prefix))
        return ERROR_NOT_ENOUGH_MEMORY;
    const LONG found = FindState(prefix, name_, levelsMade_);
    if (found != ERROR_SUCCESS)
        return found;
    if (!KeyPath(kContainer, name_, path))
        return ERROR_NOT_ENOUGH_MEMORY;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE | kView,
                         key_.Receive());
}

LONG KeptState::SetNumber(const wchar_t* name, DWORD number)
{
    return RegSetValueExW(key_.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

LONG KeptState::SetBytes(const wchar_t* name, TextView bytes)
{
    return RegSetValueExW(key_.Get(), name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

LONG KeptState::SetText(const wchar_t* name, WideView text)
{
    // Stored with its NUL, as REG_SZ is meant to be.
    WideText terminated;
    if (!terminated.Assign(text))
        return ERROR_NOT_ENOUGH_MEMORY;
    return RegSetValueExW(key_.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(terminated.c_str()),
                          static_cast<DWORD>((terminated.size() + 1) * sizeof(wchar_t)));
}

LONG KeptState::Finish()
{
    const LONG status = SetNumber(kCompleteValue, 1);
    return status == ERROR_SUCCESS ? RegFlushKey(key_.Get()) : status;
}

bool KeptState::Complete() const
{
    DWORD complete = 0;
    return Number(kCompleteValue, complete) && complete == 1;
}

bool KeptState::Number(const wchar_t* name, DWORD& out) const
{
    DWORD type = REG_NONE;
    DWORD number = 0;
    DWORD size = sizeof number;
    if (!key_.Valid() ||
        RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof number)
        return false;
    out = number;
    return true;
}

Found KeptState::Bytes(const wchar_t* name, std::size_t largest, AdvancedEntrySilent::Text& out) const
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (!key_.Valid() || RegQueryValueExW(key_.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size > largest)
        return Found::No;
    AdvancedEntrySilent::Text bytes;
    if (!bytes.Resize(size))
        return Found::NoMemory;
    DWORD got = size;
    if (RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &got) !=
            ERROR_SUCCESS ||
        type != REG_BINARY || got != size)
        return Found::No;
    out = std::move(bytes);
    return Found::Yes;
}

Found KeptState::Text(const wchar_t* name, WideText& out) const
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (!key_.Valid() || RegQueryValueExW(key_.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size % sizeof(wchar_t) != 0 || size < sizeof(wchar_t))
        return Found::No;
    WideText text;
    if (!text.Resize(size / sizeof(wchar_t)))
        return Found::NoMemory;
    DWORD got = size;
    if (RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got) !=
            ERROR_SUCCESS ||
        got != size || text.back() != L'\0')
        return Found::No;
    text.PopBack();
    out = std::move(text);
    return Found::Yes;
}

LONG KeptState::Delete()
{
    if (!key_.Valid())
        return ERROR_FILE_NOT_FOUND;
    key_.Close();
    ScopedKey container;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kContainer, 0, KEY_SET_VALUE | kView, container.Receive());
    if (status != ERROR_SUCCESS)
        return status;
    status = RegDeleteKeyW(container.Get(), name_.c_str());
    container.Close();
    if (status != ERROR_SUCCESS)
        return status;
    // The container goes once it is empty, whichever state made it: the
    // steps of one install end in any order, the last one finds it empty.
    if (DeleteIfEmpty(kLevels[0])) {
        for (std::size_t level = 1; level < levelsMade_ && DeleteIfEmpty(kLevels[level]); ++level) {
        }
    }
    return ERROR_SUCCESS;
}

}  // namespace AdvancedEntrySilent
