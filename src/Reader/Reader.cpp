// The C interface of AdvancedEntrySilentReader.dll. Each export converts its
// arguments to the core's, calls the core (the registered folder, the data
// folder's plan, the safe read of index.dat and its lines), converts the
// result to a status. Nothing throws: a shortage of memory anywhere is
// AESR_OUT_OF_MEMORY, from the core's answer or from the reader's own text.
#include "AdvancedEntrySilentReader.h"

#include "CallMemory.h"
#include "CodePage.h"
#include "CommonDocuments.h"
#include "ConfigFile.h"
#include "Configuration.h"
#include "DataFolder.h"
#include "DataFolderRegistration.h"
#include "FolderPath.h"
#include "IndexFileRead.h"
#include "ScopedHandle.h"

#include <windows.h>

#include <cstring>
#include <utility>

// Answers an application's questions about the plug-in's data in two ways: some exports give a
// folder or file path, others give the contents of index.dat. The text exports check the buffer
// arguments first, build the answer in a local object, and touch the caller's buffer and size in a
// last step, so a failure before it leaves both as they were. Small mapping functions turn the
// core's several result types into AESR_* codes. AesrReadIndexFile and AesrIndexValue are linked
// just by the bytes the caller carries from one to the other, so the second parses them again.
static_assert(AESR_MAX_FILE_BYTES == AdvancedEntrySilent::kMaxIndexFileBytes,
              "the reader's header names the writer's limit");

namespace {

using AdvancedEntrySilent::Found;
using AdvancedEntrySilent::Text;
using AdvancedEntrySilent::TextView;
using AdvancedEntrySilent::WideText;
using AdvancedEntrySilent::WideView;

constexpr int kOpenTries = 20;   // a sharing violation: tried again ...
constexpr DWORD kOpenPauseMs = 50;  // ... this far apart, about a second in all

// A caller's buffer: `buffer` of `*size` units, or a null buffer with a
// size of 0 (a query of the size needed).
bool BufferArguments(const void* buffer, const size_t* size)
{
    // `size` is tested first because the rest dereferences it. A null buffer with *size 10 is
    // refused; a real buffer with *size 0 passes here and ends as AESR_BUFFER_TOO_SMALL.
    return size && (buffer || *size == 0);
}

// Copies `text` and a NUL into the caller's buffer of `*size` units.
template <class CharT>
int Give(const CharT* text, size_t length, CharT* buffer, size_t* size)
{
    // `length` leaves out the NUL: "abc" needs 4 units, so *size 3 is refused and set to 4. The
    // test comes before the first write, which keeps a short buffer untouched.
    if (!buffer || *size < length + 1) {
        *size = length + 1;
        return AESR_BUFFER_TOO_SMALL;
    }
    // Copies by count, not up to a NUL, so a value with a NUL inside arrives at its full length.
    for (size_t i = 0; i < length; ++i)
        buffer[i] = text[i];
    buffer[length] = CharT();
    *size = length + 1;
    return AESR_OK;
}

// Success has no case of its own: ERROR_SUCCESS would come out as AESR_SYSTEM_ERROR, so a caller
// must deal with success before it gets here.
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
    // Must be picked out before FromWin32, whose default would turn it into AESR_SYSTEM_ERROR.
    if (status == ERROR_DATATYPE_MISMATCH)
        return AESR_WRONG_TYPE;
    return status == ERROR_SUCCESS ? AESR_OK : FromWin32(static_cast<DWORD>(status));
}

int AppFolder(const wchar_t* appName, WideText& folder)
{
    AdvancedEntrySilent::AppNameText name;
    // A failure here is reported as a memory shortage; a refused name shows up later, as an
    // outcome of the plan.
    if (!AdvancedEntrySilent::AppNameFromWide(WideView(appName), name))
        return AESR_OUT_OF_MEMORY;
    AdvancedEntrySilent::DataFolderPlan plan;
    const AdvancedEntrySilent::StepStop stop = AdvancedEntrySilent::PlanDataFolder(name, plan);
    // An empty stop means the plan ran to its end, and only then is its folder taken. The plan is
    // local, so its text can be moved out instead of copied.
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

// `path` (full, normalised) cut at its last backslash into the folder and
// the name in it; a drive root keeps its backslash ("C:\\x" -> "C:\\", "x").
// Both are parts of `path`. False when there is no name to cut off.
bool CutName(WideView path, WideView& folder, WideView& name)
{
    const std::size_t cut = path.FindLast(L'\\');
    // A path ending in a backslash has no name: for "C:\" the cut is 2 and 2 + 1 equals the size,
    // so it is refused.
    if (cut == WideView::kNone || cut + 1 == path.size())
        return false;
    // For "C:\a\x" the cut is 4 and the character before it is 'a', so the folder is "C:\a"
    // without its backslash. `cut > 0` keeps the look at cut - 1 inside the path when the
    // backslash comes first.
    folder = path.Part(0, cut > 0 && path[cut - 1] == L':' ? cut + 1 : cut);
    name = path.Part(cut + 1);
    return true;
}

int FromHold(AdvancedEntrySilent::Outcome outcome)
{
    switch (outcome) {
    case AdvancedEntrySilent::Outcome::DataFolderMissing:
    case AdvancedEntrySilent::Outcome::DataFolderNotFolder: return AESR_NOT_FOUND;
    // A linked folder gets the same status as a linked file, so the caller can't tell from it
    // which of the two was the link.
    case AdvancedEntrySilent::Outcome::DataFolderLinked: return AESR_NOT_PLAIN_FILE;
    case AdvancedEntrySilent::Outcome::DataFolderDenied: return AESR_ACCESS_DENIED;
    case AdvancedEntrySilent::Outcome::OutOfMemory: return AESR_OUT_OF_MEMORY;
    default: return AESR_SYSTEM_ERROR;
    }
}

// Reads the file at `path` as the plug-in reads index.dat: in its folder,
// held as the writers hold theirs (HoldFolderToRead), with ReadIndexFileIn.
// A sharing violation is tried again, kOpenPauseMs apart, kOpenTries times.
int ReadWhole(const wchar_t* path, Text& bytes)
{
    // Has to stay alive and unchanged until the function returns, because folderPath and name are
    // views into it.
    WideText full;
    switch (AdvancedEntrySilent::NormalisedFolder(WideView(path), full)) {
    case Found::Yes: break;
    case Found::No: return AESR_NOT_FOUND;
    case Found::NoMemory: return AESR_OUT_OF_MEMORY;
    }
    WideView folderPath;
    WideView name;
    if (!CutName(full, folderPath, name))
        return AESR_NOT_FOUND;
    // Declared outside the loop, so one hold on the folder spans all the tries and each of them
    // reads in the same folder.
    AdvancedEntrySilent::ScopedHandle folder;
    WideText folderFinal;
    if (const AdvancedEntrySilent::StepFailure failure =
            AdvancedEntrySilent::HoldFolderToRead(folderPath, folder, folderFinal))
        return FromHold(*failure);
    for (int tries = 1;; ++tries) {
        // Set anew for each try, so that a code from the try before can't decide this one.
        DWORD error = ERROR_SUCCESS;
        switch (AdvancedEntrySilent::ReadIndexFileIn(folder.Get(), folderFinal, name, bytes, error)) {
        case AdvancedEntrySilent::IndexRead::Whole: return AESR_OK;
        case AdvancedEntrySilent::IndexRead::Missing: return AESR_NOT_FOUND;
        case AdvancedEntrySilent::IndexRead::NotPlain: return AESR_NOT_PLAIN_FILE;
        case AdvancedEntrySilent::IndexRead::TooLarge: return AESR_FILE_TOO_LARGE;
        // Leaves the switch, not the loop; the other results return at once, so only a failed read
        // reaches the retry test.
        case AdvancedEntrySilent::IndexRead::Failed: break;
        }
        // The count is tested before the pause, so the last try is not followed by a wait: 20
        // tries have 19 pauses between them, 950 ms plus the time of the reads.
        if (error != ERROR_SHARING_VIOLATION || tries >= kOpenTries)
            return FromWin32(error);
        Sleep(kOpenPauseMs);
    }
}

int FromParse(AdvancedEntrySilent::IndexFileError error)
{
    switch (error) {
    case AdvancedEntrySilent::IndexFileError::None: return AESR_OK;
    case AdvancedEntrySilent::IndexFileError::TooLarge: return AESR_FILE_TOO_LARGE;
    case AdvancedEntrySilent::IndexFileError::NoLineEnd: return AESR_NO_LINE_END;
    }
    // Reached only by a value outside the three enumerators, each of which returns above.
    return AESR_SYSTEM_ERROR;
}

}  // namespace

extern "C" {

int __cdecl AesrRegisteredDataFolder(wchar_t* buffer, size_t* size)
{
    if (!BufferArguments(buffer, size))
        return AESR_INVALID_ARGUMENT;
    // Declared before the text objects, so it is destroyed after them; keep this order in each
    // export that has one.
    const AdvancedEntrySilent::CallMemory memory;
    if (!memory.Reserved())
        return AESR_OUT_OF_MEMORY;
    WideText folder;
    const int status = RegisteredFolder(folder);
    return status == AESR_OK ? Give(folder.c_str(), folder.size(), buffer, size) : status;
}

int __cdecl AesrAppDataFolder(const wchar_t* appName, wchar_t* buffer, size_t* size)
{
    if (!appName || !BufferArguments(buffer, size))
        return AESR_INVALID_ARGUMENT;
    const AdvancedEntrySilent::CallMemory memory;
    if (!memory.Reserved())
        return AESR_OUT_OF_MEMORY;
    WideText folder;
    const int status = AppFolder(appName, folder);
    return status == AESR_OK ? Give(folder.c_str(), folder.size(), buffer, size) : status;
}

int __cdecl AesrIndexFilePath(const wchar_t* appName, wchar_t* buffer, size_t* size)
{
    if (!appName || !BufferArguments(buffer, size))
        return AESR_INVALID_ARGUMENT;
    const AdvancedEntrySilent::CallMemory memory;
    if (!memory.Reserved())
        return AESR_OUT_OF_MEMORY;
    WideText folder;
    const int status = AppFolder(appName, folder);
    // Statuses of the folder step, such as AESR_NAME_REFUSED, pass through unchanged, so this
    // export and AesrAppDataFolder agree on a name.
    if (status != AESR_OK)
        return status;
    WideText file;
    if (!AdvancedEntrySilent::JoinPath(folder, AdvancedEntrySilent::kIndexFileName, file))
        return AESR_OUT_OF_MEMORY;
    return Give(file.c_str(), file.size(), buffer, size);
}

int __cdecl AesrReadIndexFile(const wchar_t* path, char* bytes, size_t* size)
{
    if (!path || !BufferArguments(bytes, size))
        return AESR_INVALID_ARGUMENT;
    const AdvancedEntrySilent::CallMemory memory;
    if (!memory.Reserved())
        return AESR_OUT_OF_MEMORY;
    Text file;
    // The file is read in full even when only its size is asked for. It may change between that
    // call and the next, so a caller can get AESR_BUFFER_TOO_SMALL a second time.
    int status = ReadWhole(path, file);
    if (status != AESR_OK)
        return status;
    AdvancedEntrySilent::IndexFileValues values;
    // Parsed for the status alone; the values are dropped.
    status = FromParse(AdvancedEntrySilent::ParseIndexFile(file, values));
    if (status != AESR_OK)
        return status;
    // No NUL is added, so a buffer of exactly the file's size is enough, unlike in Give: 65536
    // bytes fit a buffer of 65536. The C++ wrapper relies on this, as it calls once with
    // AESR_MAX_FILE_BYTES and does not grow its buffer.
    if (!bytes || *size < file.size()) {
        *size = file.size();
        return AESR_BUFFER_TOO_SMALL;
    }
    std::memcpy(bytes, file.data(), file.size());
    *size = file.size();
    return AESR_OK;
}

int __cdecl AesrIndexValue(const char* bytes, size_t length, int key, int form, void* buffer, size_t* size)
{
    // Null bytes with length 0 are let through as an empty file, which the parser answers with
    // NoLineEnd.
    if ((!bytes && length > 0) || !BufferArguments(buffer, size))
        return AESR_INVALID_ARGUMENT;
    // `form` must be known before the buffer is used, since it decides whether the buffer holds
    // char or wchar_t and in which unit *size counts.
    if ((key != AESR_CLIENTMODE && key != AESR_MATERIALPATH) || (form != AESR_RAW && form != AESR_TEXT && form != AESR_PATH))
        return AESR_INVALID_ARGUMENT;
    AdvancedEntrySilent::IndexFileValues values;
    const int status = FromParse(AdvancedEntrySilent::ParseIndexFile(TextView(bytes, length), values));
    if (status != AESR_OK)
        return status;
    const std::optional<TextView>& value = key == AESR_CLIENTMODE ? values.ClientMode : values.MaterialPath;
    // Only a missing line ends here. A line with an empty value goes on and gives a text of length
    // 0, for which *size becomes 1.
    if (!value)
        return AESR_NOT_FOUND;
    // Given without conversion, so bytes that AESR_TEXT answers with AESR_NOT_TEXT can still be
    // fetched.
    if (form == AESR_RAW)
        return Give(value->data(), value->size(), static_cast<char*>(buffer), size);
    // The quotes come off the bytes before the conversion: "D:\M" with its quotes is 6 bytes and
    // leaves 4, so the request below is (4 + 1) * 2 + 64 = 74 bytes.
    const TextView chosen = form == AESR_PATH ? AdvancedEntrySilent::WithoutSurroundingQuotes(*value) : *value;
    // The value's characters, and the block's own bytes.
    const AdvancedEntrySilent::CallMemory memory((chosen.size() + 1) * sizeof(wchar_t) + 64);
    if (!memory.Reserved())
        return AESR_OUT_OF_MEMORY;
    WideText text;
    switch (AdvancedEntrySilent::WideFromAnsi(chosen, text)) {
    case Found::Yes: break;
    case Found::No: return AESR_NOT_TEXT;
    case Found::NoMemory: return AESR_OUT_OF_MEMORY;
    }
    return Give(text.c_str(), text.size(), static_cast<wchar_t*>(buffer), size);
}

int __cdecl AesrVersion(unsigned* major, unsigned* minor, unsigned* patch)
{
    // All three pointers are tested before the first write, so a refused call sets none of the
    // numbers.
    if (!major || !minor || !patch)
        return AESR_INVALID_ARGUMENT;
    *major = ADVANCEDENTRYSILENT_VERSION_MAJOR;
    *minor = ADVANCEDENTRYSILENT_VERSION_MINOR;
    *patch = ADVANCEDENTRYSILENT_VERSION_PATCH;
    return AESR_OK;
}

const char* __cdecl AesrStatusText(int status)
{
    // The texts are string literals: the caller frees nothing, and the pointer holds as long as
    // the DLL stays loaded.
    switch (status) {
    case AESR_OK: return "ok";
    case AESR_NOT_FOUND: return "not found";
    case AESR_BUFFER_TOO_SMALL: return "buffer too small";
    case AESR_INVALID_ARGUMENT: return "invalid argument";
    case AESR_NAME_REFUSED: return "application name refused";
    case AESR_NO_DOCUMENTS_FOLDER: return "no common documents folder";
    case AESR_NOT_TEXT: return "not text of the ANSI code page";
    case AESR_WRONG_TYPE: return "DataFolder is not a string value";
    // The size is spelled out here, so the text must be changed by hand together with
    // AESR_MAX_FILE_BYTES (65536 = 64 * 1024).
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
