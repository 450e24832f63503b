/*
 * Replaces a file by writing a complete sibling first and then moving it over the target. The
 * target is checked before anything is written, and the temporary file is made, filled, flushed
 * and closed before the first move. Both names lie in the same folder, so the move is a rename and
 * not a copy. Once a temporary file has been made, each failure path deletes it.
 */
#include "FileReplacement.h"

#include "DataFolder.h"
#include "ScopedHandle.h"

#include <windows.h>


namespace AdvancedEntrySilent {
namespace {

constexpr int kCreateAttempts = 16;
constexpr int kMoveAttempts = 10;
constexpr DWORD kMoveRetryMilliseconds = 50;

void AppendHex(WideText& text, unsigned long value)
{
    // Digits come out lowest first and are appended in reverse: 0x1a2c is stored as c, 2, a, 1 and
    // appended as 1a2c. The do loop gives zero its one digit, and eight places hold any 32-bit
    // value.
    wchar_t digits[8];
    int count = 0;
    do {
        digits[count++] = L"0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0 && count < 8);
    while (count > 0)
        text += digits[--count];
}

// "<name>.<process id>-<n>.tmp": unique to this writer among the processes
// that run now; n counts the calls of this process.
WideText TemporaryName(const WideText& name)
{
    // Shared by all threads of the process; the interlocked increment gives each call its own
    // number, starting at 1.
    static volatile LONG counter = 0;
    WideText temporary = name + L'.';
    AppendHex(temporary, GetCurrentProcessId());
    temporary += L'-';
    AppendHex(temporary, static_cast<unsigned long>(InterlockedIncrement(&counter)));
    temporary += L".tmp";
    return temporary;
}

bool WriteAll(HANDLE file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 256 MiB: 600
        // MiB is written as 256, 256 and 88.
        const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        // A write that succeeds with zero bytes counts as a failure, or the loop would never end.
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// Writes the temporary file completely, or not at all: on failure it is
// deleted again. `path` receives its extended-length path.
bool WriteTemporary(const WideText& folder, const WideText& name, const std::string& bytes,
                    WideText& path, Outcome& failure)
{
    failure = Outcome::DataFolderNotWritable;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        // The name is built anew on each attempt, so a collision moves on to the next number.
        path = ExtendedPath(JoinPath(folder, TemporaryName(name)));
        ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        if (!file.Valid()) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;  // left behind by a writer that was killed
            return false;
        }
        const bool written = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
        // Close comes first in the condition so that it runs even after a failed write. The file
        // was opened without sharing, and the delete below could not succeed while the handle was
        // open.
        if (file.Close() && written)
            return true;
        failure = Outcome::WriteFailed;
        DeleteFileW(path.c_str());
        return false;
    }
    return false;
}

bool HeldByAnother(DWORD error)
{
    // Access denied is included because Windows can report it for a target that is open elsewhere.
    // A folder or read-only target would give the same error, so ReplaceFileWhole rules those out
    // beforehand instead of retrying them.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool ReplaceFileWhole(const WideText& folder, const WideText& name, const std::string& bytes, Outcome& failure)
{
    const WideText target = ExtendedPath(JoinPath(folder, name));
    // A target that does not exist gives INVALID_FILE_ATTRIBUTES, which has every bit set; without
    // the comparison it would pass for a folder.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = Outcome::FileIsFolder;
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        failure = Outcome::FileReadOnly;
        return false;
    }

    WideText temporary;
    if (!WriteTemporary(folder, name, bytes, temporary, failure))
        return false;
    // Ten attempts with 50 ms after each held one make about 500 ms; any other error ends the loop
    // at once.
    for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        failure = HeldByAnother(error) ? Outcome::FileHeld : Outcome::WriteFailed;
        if (!HeldByAnother(error))
            break;
        Sleep(kMoveRetryMilliseconds);
    }
    DeleteFileW(temporary.c_str());
    return false;
}

}  // namespace AdvancedEntrySilent
