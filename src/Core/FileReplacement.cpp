#include "FileReplacement.h"

#include "FolderRelative.h"
#include "ScopedHandle.h"

#include <winternl.h>

#include <cstring>
#include <utility>

namespace AdvancedEntrySilent {
namespace {

constexpr int kCreateAttempts = 16;
constexpr int kFirstWait = 50;
constexpr int kLongestWait = 1000;
constexpr int kTotalWait = 5000;
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

bool AppendHex(WideText& text, unsigned long value)
{
    wchar_t digits[8];
    std::size_t count = 0;
    do {
        digits[7 - count++] = L"0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0 && count < 8);
    return text.Append(WideView(digits + 8 - count, count));
}

// The longest temporary name of `name`: the name, '.', 8 hex digits, '-', 8
// more and ".tmp".
constexpr std::size_t TemporaryNameRoom(std::size_t nameSize)
{
    return nameSize + 1 + 8 + 1 + 8 + 4;
}

// "<name>.<process id>-<n>.tmp" in `temporary`: unique to this writer among
// the processes that run now; n counts the tries of this process. Needs no
// memory once `temporary` has TemporaryNameRoom.
bool TemporaryName(WideView name, WideText& temporary)
{
    static volatile LONG counter = 0;
    temporary.clear();
    return temporary.Append(name) && temporary.Append(L'.') && AppendHex(temporary, GetCurrentProcessId()) &&
           temporary.Append(L'-') &&
           AppendHex(temporary, static_cast<unsigned long>(InterlockedIncrement(&counter))) &&
           temporary.Append(L".tmp");
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Moves `at` past 1 to 8 hex digits; false when there are none or more.
bool SkipHex(WideView text, std::size_t& at)
{
    const std::size_t begin = at;
    while (at < text.size() && IsHexDigit(text[at]))
        ++at;
    return at > begin && at - begin <= 8;
}

bool SameLetters(WideView text, std::size_t at, WideView expected)
{
    if (text.size() - at < expected.size())
        return false;
    return CompareStringOrdinal(text.data() + at, static_cast<int>(expected.size()), expected.data(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

bool WriteAll(HANDLE file, TextView bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// A redirector that keeps no cache of its own has nothing to flush and says so.
bool Flushed(HANDLE file, FlushFunction flush)
{
    if (flush(file))
        return true;
    const DWORD error = GetLastError();
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
}

bool HeldByAnother(DWORD error)
{
    return FileFailure(error) == Outcome::FileHeld;
}

// What the file being replaced is, read through a handle of its own in the
// held folder.
struct Existing {
    DWORD Attributes = 0;
    Block<unsigned char> Security;  // its owner and DACL, self-relative; none when unreadable
};

constexpr SECURITY_INFORMATION kKeptSecurity = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// The owner and DACL of the open `file` (opened with READ_CONTROL) as a
// self-relative descriptor in `security`; Found::No (none held) when they
// cannot be read.
Found SecurityOf(HANDLE file, Block<unsigned char>& security)
{
    std::size_t room = 256;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!security.Allocate(room))
            return Found::NoMemory;
        DWORD needed = 0;
        if (GetKernelObjectSecurity(file, kKeptSecurity, security.data(), static_cast<DWORD>(security.size()),
                                    &needed)) {
            return Found::Yes;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= security.size())
            break;
        room = needed;
    }
    static_cast<void>(security.Allocate(0));
    return Found::No;
}

bool SameBytes(const void* a, DWORD aSize, const void* b, DWORD bSize)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return aSize == bSize && std::memcmp(a, b, aSize) == 0;
}

// Which of the owner and the DACL of `earlier` the descriptor `now` lacks,
// compared byte for byte (the DACL with its protected and auto-inherited
// flags); both when `now` holds none.
SECURITY_INFORMATION Differences(const Block<unsigned char>& now, const Block<unsigned char>& earlier)
{
    if (now.size() == 0)
        return kKeptSecurity;
    const PSECURITY_DESCRIPTOR a = const_cast<unsigned char*>(now.data());
    const PSECURITY_DESCRIPTOR b = const_cast<unsigned char*>(earlier.data());
    SECURITY_INFORMATION differences = 0;
    PSID ownerA = nullptr;
    PSID ownerB = nullptr;
    BOOL defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(a, &ownerA, &defaulted) || !GetSecurityDescriptorOwner(b, &ownerB, &defaulted) ||
        !SameBytes(ownerA, ownerA ? GetLengthSid(ownerA) : 0, ownerB, ownerB ? GetLengthSid(ownerB) : 0)) {
        differences |= OWNER_SECURITY_INFORMATION;
    }
    constexpr SECURITY_DESCRIPTOR_CONTROL kDaclFlags = SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED;
    SECURITY_DESCRIPTOR_CONTROL controlA = 0;
    SECURITY_DESCRIPTOR_CONTROL controlB = 0;
    DWORD revision = 0;
    PACL daclA = nullptr;
    PACL daclB = nullptr;
    BOOL present = FALSE;
    if (!GetSecurityDescriptorControl(a, &controlA, &revision) || !GetSecurityDescriptorControl(b, &controlB, &revision) ||
        (controlA & kDaclFlags) != (controlB & kDaclFlags) || !GetSecurityDescriptorDacl(a, &present, &daclA, &defaulted) ||
        !GetSecurityDescriptorDacl(b, &present, &daclB, &defaulted) ||
        !SameBytes(daclA, daclA ? daclA->AclSize : 0, daclB, daclB ? daclB->AclSize : 0)) {
        differences |= DACL_SECURITY_INFORMATION;
    }
    return differences;
}

// Gives the new `file` the owner and DACL in `earlier`, setting only what
// differs (Wine turns every DACL set into a Unix mode, and its mapping does
// not give back the mode it read). False when the DACL cannot be set; an
// owner this process may not assign leaves the creator's. No memory to read
// the new file's is OutOfMemory.
StepFailure TakeSecurity(HANDLE file, const Block<unsigned char>& earlier, SecurityFunction setSecurity)
{
    if (earlier.size() == 0)
        return std::nullopt;
    Block<unsigned char> now;
    if (SecurityOf(file, now) == Found::NoMemory)
        return Outcome::OutOfMemory;
    const SECURITY_INFORMATION differences = Differences(now, earlier);
    if (differences == 0)
        return std::nullopt;
    const PSECURITY_DESCRIPTOR security = const_cast<unsigned char*>(earlier.data());
    if (setSecurity(file, differences, security))
        return std::nullopt;
    // Either part may have been refused: the DACL alone decides.
    if ((differences & OWNER_SECURITY_INFORMATION) != 0 &&
        ((differences & DACL_SECURITY_INFORMATION) == 0 || setSecurity(file, DACL_SECURITY_INFORMATION, security)))
        return std::nullopt;
    return Outcome::WriteFailed;
}

// Why `name` must be left alone, or nullopt.
StepFailure Inspect(HANDLE folder, WideView name, Existing& existing)
{
    HANDLE opened = nullptr;
    DWORD error = OpenInFolder(folder, name, FILE_READ_ATTRIBUTES | READ_CONTROL, 0, kShareAll, FILE_OPEN,
                               FILE_OPEN_REPARSE_POINT, opened);
    if (error == ERROR_ACCESS_DENIED)
        error = OpenInFolder(folder, name, FILE_READ_ATTRIBUTES, 0, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT,
                             opened);
    if (error != ERROR_SUCCESS)
        return std::nullopt;  // no such file, or one the rename decides about
    const ScopedHandle file(opened);
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file.Get(), &information))
        return std::nullopt;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Outcome::FileIsFolder;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Outcome::FileReadOnly;
    // A link, or a name of a file that has others (a hard link), is not the
    // plug-in's file: the new one takes nothing of it.
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || information.nNumberOfLinks != 1)
        return std::nullopt;
    existing.Attributes = information.dwFileAttributes & kKeptAttributes;
    if (SecurityOf(file.Get(), existing.Security) == Found::NoMemory)
        return Outcome::OutOfMemory;
    return std::nullopt;
}

// Creates the temporary file in the held folder, with the identity of the
// file it replaces. `file` is left closed on failure.
StepFailure CreateTemporary(HANDLE folder, WideView name, const Existing& existing, SecurityFunction setSecurity,
                            ScopedHandle& file)
{
    WideText temporary;
    if (!temporary.Reserve(TemporaryNameRoom(name.size())))
        return Outcome::OutOfMemory;
    const ULONG attributes = existing.Attributes != 0 ? existing.Attributes : FILE_ATTRIBUTE_NORMAL;
    // WRITE_OWNER only where there is an owner to give. Where a create with
    // it is refused, the file is made without it and keeps the creator's owner.
    ACCESS_MASK access = GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC;
    if (existing.Security.size() != 0)
        access |= WRITE_OWNER;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        HANDLE created = nullptr;
        if (!TemporaryName(name, temporary))
            return Outcome::OutOfMemory;  // not reached: the room is reserved
        const DWORD error =
            OpenInFolder(folder, temporary, access, attributes, 0, FILE_CREATE, FILE_NON_DIRECTORY_FILE, created);
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            continue;  // left behind by a writer that was killed
        if (error == ERROR_ACCESS_DENIED && (access & WRITE_OWNER) != 0) {
            access &= ~static_cast<ACCESS_MASK>(WRITE_OWNER);
            continue;
        }
        if (error != ERROR_SUCCESS)
            return Outcome::DataFolderNotWritable;
        file.Reset(created);
        if (const StepFailure failure = TakeSecurity(file.Get(), existing.Security, setSecurity)) {
            DeleteByHandle(file.Get());
            file.Close();
            return failure;
        }
        return std::nullopt;
    }
    return Outcome::DataFolderNotWritable;
}

}  // namespace

bool IsTemporaryName(WideView candidate, WideView name)
{
    const WideView tail = L".tmp";
    std::size_t at = name.size() + 1;
    if (candidate.size() < at || !SameLetters(candidate, 0, name) || candidate[name.size()] != L'.' ||
        !SkipHex(candidate, at) || at >= candidate.size() || candidate[at] != L'-' || !SkipHex(candidate, ++at))
        return false;
    return candidate.size() - at == tail.size() && SameLetters(candidate, at, tail);
}

Outcome FileFailure(DWORD error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED: return Outcome::FileHeld;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return Outcome::OutOfMemory;
    default: return Outcome::WriteFailed;
    }
}

int RenameRetryWait(int retry)
{
    int spent = 0;
    int wait = kFirstWait;
    for (int i = 0; i < retry; ++i) {
        spent += wait;
        wait = wait * 2 > kLongestWait ? kLongestWait : wait * 2;
    }
    if (spent >= kTotalWait)
        return 0;
    return wait < kTotalWait - spent ? wait : kTotalWait - spent;
}

StepFailure ReplaceFileWhole(HANDLE folder, WideView name, TextView bytes, FlushFunction flush,
                             SecurityFunction setSecurity)
{
    Existing existing;
    if (const StepFailure failure = Inspect(folder, name, existing))
        return failure;
    ScopedHandle file;
    if (const StepFailure failure = CreateTemporary(folder, name, existing, setSecurity, file))
        return failure;

    StepFailure failure;
    if (!WriteAll(file.Get(), bytes) || !Flushed(file.Get(), flush)) {
        failure = Outcome::WriteFailed;
    } else {
        for (int retry = 0;; ++retry) {
            const DWORD error = RenameInFolder(file.Get(), folder, name);
            if (error == ERROR_SUCCESS) {
                failure.reset();
                break;
            }
            failure = FileFailure(error);
            const int wait = RenameRetryWait(retry);
            if (!HeldByAnother(error) || wait == 0)
                break;
            Sleep(static_cast<DWORD>(wait));
        }
    }
    if (failure)
        DeleteByHandle(file.Get());
    // Closing deletes a file that was not renamed; after the rename the
    // complete file stands whatever the close gives.
    file.Close();
    return failure;
}

}  // namespace AdvancedEntrySilent
