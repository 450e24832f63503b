// The reader's C++ interface: the C functions of AdvancedEntrySilentReader.h
// with a result type. Header only, so that every string here is made and
// freed by the application's own runtime. Functions may throw
// std::bad_alloc (in the application's code); every other failure is a
// Result holding an Error.
#pragma once

#include "AdvancedEntrySilentReader.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace AdvancedEntrySilent::Reader {

enum class Error {
    NotFound = AESR_NOT_FOUND,
    InvalidArgument = AESR_INVALID_ARGUMENT,
    NameRefused = AESR_NAME_REFUSED,
    NoDocumentsFolder = AESR_NO_DOCUMENTS_FOLDER,
    NotText = AESR_NOT_TEXT,
    WrongType = AESR_WRONG_TYPE,
    FileTooLarge = AESR_FILE_TOO_LARGE,
    NoLineEnd = AESR_NO_LINE_END,
    FileHeld = AESR_FILE_HELD,
    AccessDenied = AESR_ACCESS_DENIED,
    OutOfMemory = AESR_OUT_OF_MEMORY,
    SystemError = AESR_SYSTEM_ERROR,
    NotPlainFile = AESR_NOT_PLAIN_FILE,
};

inline const char* ErrorText(Error error)
{
    return AesrStatusText(static_cast<int>(error));
}

// A value or the Error that kept it from being read.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(error) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }
    // Only when Ok().
    const T& Value() const& { return std::get<0>(state_); }
    T&& Value() && { return std::get<0>(std::move(state_)); }
    // Only when !Ok().
    Error GetError() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

// One line's value in the three forms of AESR_RAW, AESR_TEXT and AESR_PATH.
// Text and Path are empty when the bytes are no text of the ANSI code page
// (IsText false).
struct Value {
    std::string Raw;
    bool IsText = false;
    std::wstring Text;
    std::wstring Path;
};

struct IndexFile {
    std::optional<Value> ClientMode;
    std::optional<Value> MaterialPath;
};

namespace Detail {

// Calls `call(buffer, &size)` with a growing buffer of CharT.
template <class CharT, class Call>
Result<std::basic_string<CharT>> Text(Call call)
{
    std::basic_string<CharT> text(260, CharT());
    for (;;) {
        size_t size = text.size();
        const int status = call(&text[0], &size);
        if (status == AESR_OK) {
            text.resize(size > 0 ? size - 1 : 0);
            return text;
        }
        if (status != AESR_BUFFER_TOO_SMALL)
            return static_cast<Error>(status);
        text.assign(size, CharT());
    }
}

inline Result<Value> LineValue(const std::string& bytes, int key)
{
    Value value;
    auto raw = Text<char>([&](char* buffer, size_t* size) {
        return AesrIndexValue(bytes.data(), bytes.size(), key, AESR_RAW, buffer, size);
    });
    if (!raw)
        return raw.GetError();
    value.Raw = std::move(raw).Value();
    auto text = Text<wchar_t>([&](wchar_t* buffer, size_t* size) {
        return AesrIndexValue(bytes.data(), bytes.size(), key, AESR_TEXT, buffer, size);
    });
    auto path = Text<wchar_t>([&](wchar_t* buffer, size_t* size) {
        return AesrIndexValue(bytes.data(), bytes.size(), key, AESR_PATH, buffer, size);
    });
    if (text && path) {
        value.IsText = true;
        value.Text = std::move(text).Value();
        value.Path = std::move(path).Value();
    } else if ((!text && text.GetError() != Error::NotText) || (!path && path.GetError() != Error::NotText)) {
        return !text ? text.GetError() : path.GetError();
    }
    return value;
}

}  // namespace Detail

// See AesrRegisteredDataFolder.
inline Result<std::wstring> RegisteredDataFolder()
{
    return Detail::Text<wchar_t>([](wchar_t* buffer, size_t* size) { return AesrRegisteredDataFolder(buffer, size); });
}

// See AesrAppDataFolder.
inline Result<std::wstring> DataFolderOf(const std::wstring& appName)
{
    return Detail::Text<wchar_t>(
        [&](wchar_t* buffer, size_t* size) { return AesrAppDataFolder(appName.c_str(), buffer, size); });
}

// See AesrIndexFilePath.
inline Result<std::wstring> IndexFilePathOf(const std::wstring& appName)
{
    return Detail::Text<wchar_t>(
        [&](wchar_t* buffer, size_t* size) { return AesrIndexFilePath(appName.c_str(), buffer, size); });
}

// The file's bytes, read once (see AesrReadIndexFile).
inline Result<std::string> ReadIndexFileBytes(const std::wstring& path)
{
    std::string bytes(AESR_MAX_FILE_BYTES, '\0');
    size_t size = bytes.size();
    const int status = AesrReadIndexFile(path.c_str(), &bytes[0], &size);
    if (status != AESR_OK)
        return static_cast<Error>(status);
    bytes.resize(size);
    return bytes;
}

// The file read once and both of its values: a line that is missing stays
// nullopt.
inline Result<IndexFile> ReadIndexFile(const std::wstring& path)
{
    Result<std::string> bytes = ReadIndexFileBytes(path);
    if (!bytes)
        return bytes.GetError();
    IndexFile file;
    for (const auto& line : {std::make_pair(AESR_CLIENTMODE, &file.ClientMode),
                             std::make_pair(AESR_MATERIALPATH, &file.MaterialPath)}) {
        Result<Value> value = Detail::LineValue(bytes.Value(), line.first);
        if (value)
            *line.second = std::move(value).Value();
        else if (value.GetError() != Error::NotFound)
            return value.GetError();
    }
    return file;
}

}  // namespace AdvancedEntrySilent::Reader
