/*
 * Reads, compares and deletes folder trees through the wide Win32 API, and converts text between
 * UTF-16, UTF-8 and code pages. ListTree and RemoveTree put the root into long form and hand it to
 * recursive helpers, which extend that path one level at a time. Two Trees taken before and after
 * an action go to TreeChanges, which renders the differences as text. Nothing is kept between
 * calls; failures come back as nullopt, false or a missing entry, except in MakeFolder, which
 * fails the running test.
 */
#include "WideNames.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace TestSupport {
namespace {

// Takes the place of file bytes in a Tree; Shown recognises it by value and prints it without a
// byte count.
constexpr const char* kFolderMark = "<folder>";

bool IsDots(const wchar_t* name)
{
    return (name[0] == L'.' && name[1] == L'\0') || (name[0] == L'.' && name[1] == L'.' && name[2] == L'\0');
}

// `longFolder` is the path to search and `relative` the key prefix; both grow together, so entry
// "b.txt" under relative "a" gets the key "a\b.txt". A folder that cannot be searched adds nothing
// below its own mark.
void ListInto(const std::wstring& longFolder, const std::wstring& relative, Tree& tree)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((longFolder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Entering "." or ".." would recurse without end; `continue` still runs the FindNextFileW
        // condition, so the search moves on.
        if (IsDots(found.cFileName))
            continue;
        const std::wstring name = relative.empty() ? found.cFileName : relative + L"\\" + found.cFileName;
        const std::wstring path = longFolder + L"\\" + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            tree[name] = kFolderMark;
            // A junction may point back to a parent folder, so following it could loop.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                ListInto(path, name, tree);
        } else {
            // An unreadable file keeps its entry, so it does not look deleted in a comparison.
            tree[name] = ReadFileBytes(path).value_or("<unreadable>");
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Empties the folder but leaves the folder itself to the caller. Results of the single deletions
// are not looked at here; RemoveTree checks the outcome once at the end.
void RemoveBelow(const std::wstring& longFolder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((longFolder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    // Names are gathered first, so that nothing is deleted while the search runs and its handle,
    // which can keep the folder from going away, is closed by then.
    std::vector<std::pair<std::wstring, DWORD>> entries;
    do {
        if (!IsDots(found.cFileName))
            entries.emplace_back(longFolder + L"\\" + found.cFileName, found.dwFileAttributes);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const auto& [path, attributes] : entries) {
        // DeleteFileW refuses a read-only file, so the attribute goes first; the type test below
        // uses the attributes saved during the search.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Descending into a link would delete the contents of its target; RemoveDirectoryW
            // then takes away the link alone.
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveBelow(path);
            RemoveDirectoryW(path.c_str());
        } else {
            DeleteFileW(path.c_str());
        }
    }
}

// Gives the byte count and the bytes in printable form: "A\n" becomes "2 bytes [A<0A>]".
std::string Shown(const std::string& bytes)
{
    if (bytes == kFolderMark)
        return bytes;
    std::string shown = std::to_string(bytes.size()) + " bytes [";
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown + "]";
}

}  // namespace

std::wstring Widen(const std::string& utf8)
{
    // The conversion API treats a zero length as an error, so empty text is answered here.
    if (utf8.empty())
        return {};
    // The first call only measures. With an explicit length no NUL is counted: the two bytes C3 A9
    // give a length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], length, nullptr, nullptr);
    return utf8;
}

// Exactness is tested twice: by the flag for replaced characters, then by converting the bytes
// back and comparing. CP_UTF8 does not accept the flag pointer, so that call fails and yields
// nullopt.
std::optional<std::string> InCodePage(const std::wstring& text, UINT codePage)
{
    if (text.empty())
        return std::string();
    BOOL lost = FALSE;
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, &lost);
    if (length <= 0 || lost)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), &bytes[0], length,
                        nullptr, &lost);
    // Without best fit a character may still come back as another one.
    if (lost || FromCodePage(bytes, codePage) != text)
        return std::nullopt;
    return bytes;
}

std::optional<std::wstring> FromCodePage(const std::string& bytes, UINT codePage)
{
    if (bytes.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                           nullptr, 0);
    // The input is not empty here, so 0 means failure, such as bytes invalid in this code page.
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), &wide[0], length);
    return wide;
}

// Searching backwards from position 0 tests the prefix only, so applying this twice changes
// nothing. The prefix turns off path normalisation: forward slashes and ".." are not resolved.
std::wstring LongForm(const std::wstring& path)
{
    return path.rfind(L"\\\\?\\", 0) == 0 ? path : L"\\\\?\\" + path;
}

// ASSERT_TRUE leaves only this function, so a caller that must stop has to check for a fatal
// failure itself.
void MakeFolder(const std::wstring& path)
{
    if (CreateDirectoryW(LongForm(path).c_str(), nullptr))
        return;
    // Read at once, because PathExists makes another API call that may overwrite it.
    const DWORD error = GetLastError();
    ASSERT_TRUE(error == ERROR_ALREADY_EXISTS && PathExists(path))
        << "cannot create the folder " << Utf8(path) << ": error " << error;
}

bool PathExists(const std::wstring& path)
{
    // Files and folders both count; any failure to read the attributes comes out as false.
    return GetFileAttributesW(LongForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> ReadFileBytes(const std::wstring& path)
{
    // Sharing all access lets the file be read while another handle has it open for writing or
    // deletion, if that handle shares reading.
    HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    // Success with zero bytes is the end of the file. 10000 bytes arrive as 4096, 4096 and 1808,
    // then 0; a failed read leaves `ok` false and the partial bytes are dropped.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    if (!ok)
        return std::nullopt;
    return bytes;
}

Tree ListTree(const std::wstring& root)
{
    Tree tree;
    ListInto(LongForm(root), L"", tree);
    return tree;
}

// One pass over `after` finds added and changed entries, a second over `before` finds the gone
// ones, so those come last. Within each pass the map keeps the names sorted.
std::string TreeChanges(const Tree& before, const Tree& after)
{
    std::string changes;
    for (const auto& [name, content] : after) {
        const auto earlier = before.find(name);
        if (earlier == before.end())
            changes += "  added " + Utf8(name) + ": " + Shown(content) + "\n";
        else if (earlier->second != content)
            changes += "  changed " + Utf8(name) + ": " + Shown(earlier->second) + " -> " + Shown(content) + "\n";
    }
    for (const auto& [name, content] : before)
        if (after.find(name) == after.end())
            changes += "  gone " + Utf8(name) + "\n";
    return changes;
}

bool RemoveTree(const std::wstring& root)
{
    const std::wstring longRoot = LongForm(root);
    // Taken before the reset below, since they decide between file, folder and link.
    const DWORD attributes = GetFileAttributesW(longRoot.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    SetFileAttributesW(longRoot.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileW(longRoot.c_str());
    else {
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            RemoveBelow(longRoot);
        RemoveDirectoryW(longRoot.c_str());
    }
    // One check is enough: anything left below keeps its parent folders, and so the root, from
    // being removed.
    return !PathExists(root);
}

std::optional<std::string> UnixFileName(const std::wstring& path)
{
    // Wine's own export of kernel32: the name comes from the process heap.
    using GetUnixName = char*(__cdecl*)(const wchar_t*);
    // Looked up at run time, so the program also loads on Windows, where the export is absent and
    // `get` is null.
    const GetUnixName get = reinterpret_cast<GetUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!get)
        return std::nullopt;
    char* name = get(path.c_str());
    if (!name)
        return std::nullopt;
    std::string result = name;
    // Freed only after `result` has its own copy.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

std::optional<std::wstring> CommonDocumentsFolderW()
{
    wchar_t path[MAX_PATH] = {};
    // Only S_OK counts; S_FALSE, a success code for a folder that does not exist, gives nullopt
    // too.
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return std::nullopt;
    return std::wstring(path);
}

std::optional<std::pair<DWORD, std::wstring>> ReadValueW(HKEY root, const std::wstring& subPath, const std::wstring& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer this call reports only the type and the size in bytes.
    LONG result = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    // The extra character keeps the buffer non-empty and leaves room for an odd size: 11 bytes
    // give 6 characters, or 12 bytes.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    // If the value has grown since it was measured, this call fails and the result is nullopt.
    if (result == ERROR_SUCCESS)
        result = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&text[0]), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    // `size` now holds the bytes read: "ab" stored with its NUL is 6 bytes, 3 characters, and 2
    // after trimming. Data may also be stored with no NUL or several, hence the loop.
    text.resize(size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return std::make_pair(type, text);
}

// The text of a REG_EXPAND_SZ comes back with its %NAME% references unexpanded.
std::optional<std::wstring> ReadStringValueW(HKEY root, const std::wstring& subPath, const std::wstring& name)
{
    const auto value = ReadValueW(root, subPath, name);
    if (!value || (value->first != REG_SZ && value->first != REG_EXPAND_SZ))
        return std::nullopt;
    return value->second;
}

}  // namespace TestSupport
