// The C interface of AdvancedEntrySilentReader.dll. Each export converts its
// arguments, calls the plug-in's own rules and readers, and catches
// everything before it returns.
#include "AdvancedEntrySilentReader.h"

#include "CodePage.h"
#include "CommonDocuments.h"
#include "ConfigFile.h"
#include "Configuration.h"
#include "DataFolderRegistration.h"
#include "FolderPath.h"
#include "ScopedHandle.h"

#include <windows.h>

#include <new>
#include <string>
#include <vector>

static_assert(AESR_MAX_FILE_BYTES == AdvancedEntrySilent::kMaxIndexFileBytes,
              "the reader's header names the writer's limit");

namespace {

using AdvancedEntrySilent::WideText;

constexpr int kOpenTries = 20;   // a sharing violation: tried again ...
constexpr DWORD kOpenPauseMs = 50;  // ... this far apart, about a second in all

template <class Work>
int Guarded(Work work) noexcept
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return AESR_OUT_OF_MEMORY;
    } catch (...) {
        return AESR_SYSTEM_ERROR;
    }
}

// A caller's buffer: `buffer` of `*size` units, or a null buffer with a
// size of 0 (a query of the size needed).
bool BufferArguments(const void* buffer, const size_t* size)
{
    return size && (buffer || *size == 0);
}

// Copies `text` and a NUL into the caller's buffer of `*size` units.
template <class CharT>
int Give(const CharT* text, size_t length, CharT* buffer, size_t* size)
{
    if (!buffer || *size < length + 1) {
        *size = length + 1;
        return AESR_BUFFER_TOO_SMALL;
    }
    for (size_t i = 0; i < length; ++i)
        buffer[i] = text[i];
    buffer[length] = CharT();
    *size = length + 1;
    return AESR_OK;
}

int FromWin32(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return AESR_NOT_FOUND;
    case ERROR_ACCESS_DENIED: return AESR_ACCESS_DENIED;
    case ERROR_SHARING_VIOLATION: return AESR_FILE_HELD;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return AESR_OUT_OF_MEMORY;
    default: return AESR_SYSTEM_ERROR;
    }
}

int RegisteredFolder(WideText& folder)
{
    const LONG status = AdvancedEntrySilent::ReadRegisteredFolder(folder);
    if (status == ERROR_DATATYPE_MISMATCH)
        return AESR_WRONG_TYPE;
    return status == ERROR_SUCCESS ? AESR_OK : FromWin32(static_cast<DWORD>(status));
}

int AppFolder(const wchar_t* appName, WideText& folder)
{
    AdvancedEntrySilent::DataFolderPlan plan;
    const std::optional<AdvancedEntrySilent::Verdict> stop =
        AdvancedEntrySilent::PlanDataFolder(AdvancedEntrySilent::AppNameFromWide(appName), plan);
    if (!stop) {
        folder = std::move(plan.Folder.Wide);
        return AESR_OK;
    }
    switch (stop->Outcome) {
    case AdvancedEntrySilent::Outcome::AppNameRefused: return AESR_NAME_REFUSED;
    case AdvancedEntrySilent::Outcome::NoDocumentsFolder: return AESR_NO_DOCUMENTS_FOLDER;
    case AdvancedEntrySilent::Outcome::DocumentsNotSpelled: return AESR_NOT_TEXT;
    case AdvancedEntrySilent::Outcome::OutOfMemory: return AESR_OUT_OF_MEMORY;
    default: return AESR_SYSTEM_ERROR;
    }
}

// A full path that the plain API could not open (MAX_PATH or longer) in its
// extended-length form; any other path as it is.
WideText Openable(const WideText& text)
{
    const bool drive = text.size() >= 3 && text[1] == L':' && text[2] == L'\\';
    const bool unc = text.compare(0, 2, L"\\\\") == 0;
    if (text.size() >= MAX_PATH && (drive || unc))
        return AdvancedEntrySilent::ExtendedPath(text);
    return text;
}

// A planted link to a named pipe's server cannot act as the reading process:
// the server may identify it, never impersonate it.
constexpr DWORD kNoImpersonation = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

// The final path of an open file or folder, every link resolved; empty when
// Windows cannot tell it.
WideText FinalPath(HANDLE handle)
{
    WideText path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return WideText();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.assign(length + 1, L'\0');
    }
    return WideText();
}

bool SameText(const WideText& a, const WideText& b)
{
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
}

// `path` (full, normalised) cut at its last backslash into the folder and
// the name in it; a drive root keeps its backslash ("C:\x" -> "C:\", "x").
// False when there is no name to cut off.
bool CutName(const WideText& path, WideText& folder, WideText& name)
{
    const std::size_t cut = path.rfind(L'\\');
    if (cut == WideText::npos || cut + 1 == path.size())
        return false;
    folder = path.substr(0, cut > 0 && path[cut - 1] == L':' ? cut + 1 : cut);
    name = path.substr(cut + 1);
    return true;
}

HANDLE OpenFolderItself(const WideText& folder, DWORD share)
{
    return CreateFileW(Openable(folder).c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | kNoImpersonation, nullptr);
}

// Opens `open()` again while it fails with a sharing violation, kOpenPauseMs
// apart, as long as `triesLeft` (shared by the opens of one read, kOpenTries
// in all) lasts; AESR_OK, or the status of the last failure.
template <class Open>
int OpenRetrying(AdvancedEntrySilent::ScopedHandle& handle, int& triesLeft, Open open)
{
    for (;;) {
        handle.Reset(open());
        if (handle.Valid())
            return AESR_OK;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION || --triesLeft <= 0)
            return FromWin32(error);
        Sleep(kOpenPauseMs);
    }
}

// Opens the file at `path` for reading as code must that reads from a folder
// every user can write to. Its folder is opened first, without following a
// link, and held without delete sharing, so that it cannot be renamed or
// replaced while the file is opened; it must be a folder on disk that is no
// junction, symbolic link or mount point, and its final path must be its
// parent's final path and its own name (a link Windows does not mark, as
// Wine's Unix symlinks, shows there). The file is opened without following
// a link either and must be a disk file (GetFileType: no pipe, no device),
// no link, whose final path is the held folder's and its name. A named
// pipe's server could identify the reader but never act as it. A sharing
// violation is tried again for about a second in all; nothing else waits.
int OpenIndexFile(const WideText& path, AdvancedEntrySilent::ScopedHandle& file)
{
    const std::optional<WideText> full = AdvancedEntrySilent::NormalisedFolder(path);
    WideText folderPath;
    WideText name;
    if (!full || !CutName(*full, folderPath, name))
        return AESR_NOT_FOUND;

    int triesLeft = kOpenTries;
    AdvancedEntrySilent::ScopedHandle folder;
    int status =
        OpenRetrying(folder, triesLeft, [&] { return OpenFolderItself(folderPath, FILE_SHARE_READ | FILE_SHARE_WRITE); });
    if (status != AESR_OK)
        return status;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(folder.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(folder.Get(), &information))
        return AESR_NOT_PLAIN_FILE;
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return AESR_NOT_FOUND;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return AESR_NOT_PLAIN_FILE;
    const WideText folderFinal = FinalPath(folder.Get());
    if (folderFinal.empty())
        return AESR_NOT_PLAIN_FILE;
    WideText parentPath;
    WideText folderName;
    if (CutName(folderPath, parentPath, folderName)) {
        const AdvancedEntrySilent::ScopedHandle parent(
            OpenFolderItself(parentPath, AdvancedEntrySilent::kShareAll));
        if (!parent.Valid())
            return FromWin32(GetLastError());
        const WideText parentFinal = FinalPath(parent.Get());
        if (parentFinal.empty() || !SameText(folderFinal, AdvancedEntrySilent::JoinPath(parentFinal, folderName)))
            return AESR_NOT_PLAIN_FILE;
    }

    constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | kNoImpersonation;
    status = OpenRetrying(file, triesLeft, [&] {
        return CreateFileW(Openable(*full).c_str(), GENERIC_READ, AdvancedEntrySilent::kShareAll, nullptr, OPEN_EXISTING, kFlags, nullptr);
    });
    if (status != AESR_OK)
        return status;
    const bool plain = GetFileType(file.Get()) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(file.Get(), &information) &&
                       !(information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
                       SameText(FinalPath(file.Get()), AdvancedEntrySilent::JoinPath(folderFinal, name));
    if (!plain) {
        file.Close();
        return AESR_NOT_PLAIN_FILE;
    }
    return AESR_OK;
}

int ReadWhole(const wchar_t* path, std::string& bytes)
{
    AdvancedEntrySilent::ScopedHandle file;
    const int status = OpenIndexFile(path, file);
    if (status != AESR_OK)
        return status;
    // One read of one byte more than the limit: a disk file gives everything
    // up to its end at once, and a larger file shows by that byte. The
    // handle is closed at once: while it is open, an installer's replace of
    // the file (a rename over it) fails and must be tried again.
    std::string read(AdvancedEntrySilent::kMaxIndexFileBytes + 1, '\0');
    size_t total = 0;
    while (total < read.size()) {
        const DWORD wanted = static_cast<DWORD>(read.size() - total);
        DWORD got = 0;
        if (!ReadFile(file.Get(), &read[total], wanted, &got, nullptr))
            return FromWin32(GetLastError());
        total += got;
        if (got < wanted)
            break;
    }
    file.Close();
    if (total > AdvancedEntrySilent::kMaxIndexFileBytes)
        return AESR_FILE_TOO_LARGE;
    read.resize(total);
    bytes = std::move(read);
    return AESR_OK;
}

int FromParse(AdvancedEntrySilent::IndexFileError error)
{
    switch (error) {
    case AdvancedEntrySilent::IndexFileError::None: return AESR_OK;
    case AdvancedEntrySilent::IndexFileError::TooLarge: return AESR_FILE_TOO_LARGE;
    case AdvancedEntrySilent::IndexFileError::NoLineEnd: return AESR_NO_LINE_END;
    }
    return AESR_SYSTEM_ERROR;
}

}  // namespace

extern "C" {

int __cdecl AesrRegisteredDataFolder(wchar_t* buffer, size_t* size)
{
    if (!BufferArguments(buffer, size))
        return AESR_INVALID_ARGUMENT;
    return Guarded([&]() -> int {
        WideText folder;
        const int status = RegisteredFolder(folder);
        return status == AESR_OK ? Give(folder.c_str(), folder.size(), buffer, size) : status;
    });
}

int __cdecl AesrAppDataFolder(const wchar_t* appName, wchar_t* buffer, size_t* size)
{
    if (!appName || !BufferArguments(buffer, size))
        return AESR_INVALID_ARGUMENT;
    return Guarded([&]() -> int {
        WideText folder;
        const int status = AppFolder(appName, folder);
        return status == AESR_OK ? Give(folder.c_str(), folder.size(), buffer, size) : status;
    });
}

int __cdecl AesrIndexFilePath(const wchar_t* appName, wchar_t* buffer, size_t* size)
{
    if (!appName || !BufferArguments(buffer, size))
        return AESR_INVALID_ARGUMENT;
    return Guarded([&]() -> int {
        WideText folder;
        const int status = AppFolder(appName, folder);
        if (status != AESR_OK)
            return status;
        const WideText file = AdvancedEntrySilent::JoinPath(folder, AdvancedEntrySilent::kIndexFileName);
        return Give(file.c_str(), file.size(), buffer, size);
    });
}

int __cdecl AesrReadIndexFile(const wchar_t* path, char* bytes, size_t* size)
{
    if (!path || !BufferArguments(bytes, size))
        return AESR_INVALID_ARGUMENT;
    return Guarded([&]() -> int {
        std::string file;
        int status = ReadWhole(path, file);
        if (status != AESR_OK)
            return status;
        AdvancedEntrySilent::IndexFileValues values;
        status = FromParse(AdvancedEntrySilent::ParseIndexFile(file, values));
        if (status != AESR_OK)
            return status;
        if (!bytes || *size < file.size()) {
            *size = file.size();
            return AESR_BUFFER_TOO_SMALL;
        }
        file.copy(bytes, file.size());
        *size = file.size();
        return AESR_OK;
    });
}

int __cdecl AesrIndexValue(const char* bytes, size_t length, int key, int form, void* buffer, size_t* size)
{
    if ((!bytes && length > 0) || !BufferArguments(buffer, size))
        return AESR_INVALID_ARGUMENT;
    if ((key != AESR_CLIENTMODE && key != AESR_MATERIALPATH) || (form != AESR_RAW && form != AESR_TEXT && form != AESR_PATH))
        return AESR_INVALID_ARGUMENT;
    return Guarded([&]() -> int {
        AdvancedEntrySilent::IndexFileValues values;
        const int status = FromParse(AdvancedEntrySilent::ParseIndexFile(std::string_view(bytes, length), values));
        if (status != AESR_OK)
            return status;
        const std::optional<std::string>& value = key == AESR_CLIENTMODE ? values.ClientMode : values.MaterialPath;
        if (!value)
            return AESR_NOT_FOUND;
        if (form == AESR_RAW)
            return Give(value->data(), value->size(), static_cast<char*>(buffer), size);
        const std::string_view chosen =
            form == AESR_PATH ? AdvancedEntrySilent::WithoutSurroundingQuotes(*value) : std::string_view(*value);
        const std::optional<WideText> text = AdvancedEntrySilent::WideFromAnsi(std::string(chosen));
        if (!text)
            return AESR_NOT_TEXT;
        return Give(text->c_str(), text->size(), static_cast<wchar_t*>(buffer), size);
    });
}

int __cdecl AesrVersion(unsigned* major, unsigned* minor, unsigned* patch)
{
    if (!major || !minor || !patch)
        return AESR_INVALID_ARGUMENT;
    *major = ADVANCEDENTRYSILENT_VERSION_MAJOR;
    *minor = ADVANCEDENTRYSILENT_VERSION_MINOR;
    *patch = ADVANCEDENTRYSILENT_VERSION_PATCH;
    return AESR_OK;
}

const char* __cdecl AesrStatusText(int status)
{
    switch (status) {
    case AESR_OK: return "ok";
    case AESR_NOT_FOUND: return "not found";
    case AESR_BUFFER_TOO_SMALL: return "buffer too small";
    case AESR_INVALID_ARGUMENT: return "invalid argument";
    case AESR_NAME_REFUSED: return "application name refused";
    case AESR_NO_DOCUMENTS_FOLDER: return "no common documents folder";
    case AESR_NOT_TEXT: return "not text of the ANSI code page";
    case AESR_WRONG_TYPE: return "DataFolder is not a string value";
    case AESR_FILE_TOO_LARGE: return "index.dat is larger than 64 KiB";
    case AESR_NO_LINE_END: return "index.dat does not end with a line end (CR LF)";
    case AESR_FILE_HELD: return "index.dat is held by another program";
    case AESR_ACCESS_DENIED: return "access denied";
    case AESR_OUT_OF_MEMORY: return "out of memory";
    case AESR_SYSTEM_ERROR: return "system error";
    case AESR_NOT_PLAIN_FILE: return "index.dat or its folder is a link, or index.dat is no disk file";
    default: return "unknown status";
    }
}

}  // extern "C"
