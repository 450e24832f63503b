#include "KeptState.h"

#include "DataFolderRegistration.h"

#include <vector>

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

bool IsUsablePart(const WideText& part)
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

// "<step> <product> <nonce> ", which the digit of the levels made follows.
WideText NamePrefix(const wchar_t* step, const InstallIdentity& identity)
{
    return WideText(step) + L' ' + identity.Product + L' ' + identity.Nonce + L' ';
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
LONG FindState(const WideText& prefix, WideText& name, std::size_t& levels)
{
    ScopedKey container;
    LONG status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kContainer, 0, KEY_ENUMERATE_SUB_KEYS | kView, container.Receive());
    if (status != ERROR_SUCCESS)
        return status == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : status;
    std::vector<wchar_t> buffer(256);  // a key name has at most 255 characters
    status = ERROR_FILE_NOT_FOUND;
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        const LONG listed = RegEnumKeyExW(container.Get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (listed == ERROR_MORE_DATA)
            continue;
        if (listed != ERROR_SUCCESS)
            break;
        const WideText candidate(buffer.data(), length);
        if (candidate.size() == prefix.size() + 1 && candidate.compare(0, prefix.size(), prefix) == 0) {
            const wchar_t digit = candidate.back();
            if (digit >= L'0' && digit < static_cast<wchar_t>(L'0' + kLevelCount + 1)) {
                name = candidate;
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
    std::size_t levels = 0;
    while (levels < kLevelCount) {
        const WideText path = WideText(kLevels[levels].Parent) + L'\\' + kLevels[levels].Name;
        if (KeyExists(path.c_str()))
            break;
        ++levels;
    }
    name_ = NamePrefix(step, identity) + static_cast<wchar_t>(L'0' + levels);
    levelsMade_ = levels;
    const WideText path = WideText(kContainer) + L'\\' + name_;
    return RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_QUERY_VALUE | KEY_SET_VALUE | kView, nullptr, key_.Receive(), nullptr);
}

LONG KeptState::Open(const wchar_t* step, const InstallIdentity& identity)
{
    key_.Close();
    if (!IsUsableIdentity(identity))
        return ERROR_FILE_NOT_FOUND;
    const LONG found = FindState(NamePrefix(step, identity), name_, levelsMade_);
    if (found != ERROR_SUCCESS)
        return found;
    const WideText path = WideText(kContainer) + L'\\' + name_;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE | kView,
                         key_.Receive());
}

LONG KeptState::SetNumber(const wchar_t* name, DWORD number)
{
    return RegSetValueExW(key_.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

LONG KeptState::SetBytes(const wchar_t* name, const std::string& bytes)
{
    return RegSetValueExW(key_.Get(), name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

LONG KeptState::SetText(const wchar_t* name, const WideText& text)
{
    // Stored with its NUL, as REG_SZ is meant to be.
    return RegSetValueExW(key_.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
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

bool KeptState::Bytes(const wchar_t* name, std::size_t largest, std::string& out) const
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (!key_.Valid() || RegQueryValueExW(key_.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size > largest)
        return false;
    std::string bytes(size, '\0');
    DWORD got = size;
    if (RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&bytes[0]), &got) != ERROR_SUCCESS ||
        type != REG_BINARY || got != size)
        return false;
    out = std::move(bytes);
    return true;
}

bool KeptState::Text(const wchar_t* name, WideText& out) const
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (!key_.Valid() || RegQueryValueExW(key_.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size % sizeof(wchar_t) != 0 || size < sizeof(wchar_t))
        return false;
    WideText text(size / sizeof(wchar_t), L'\0');
    DWORD got = size;
    if (RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]), &got) != ERROR_SUCCESS ||
        got != size || text.back() != L'\0')
        return false;
    text.pop_back();
    out = std::move(text);
    return true;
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
