// Shortening. Input: the limit (4 bytes, big-endian), a mode byte, the
// suffix's length (0 to 7) and bytes, then the text. With the mode's low bit
// set the text is first made valid UTF-8 from the bytes.
#include "FuzzInput.h"
#include "NStringTool.h"
#include "TextRanges.h"

#include <cstdint>
#include <string>

namespace {

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Valid UTF-8 made from arbitrary bytes: each byte picks a character of one to
// four bytes, the following bytes fill its payload.
std::string MakeUtf8(const std::string& bytes)
{
    std::string out;
    std::size_t i = 0;
    auto next = [&]() -> unsigned { return i < bytes.size() ? static_cast<unsigned char>(bytes[i++]) : 0u; };
    while (i < bytes.size()) {
        const unsigned pick = next();
        const unsigned payload = next();
        std::uint32_t code;
        switch (pick % 4) {
        case 0: code = payload & 0x7F; break;
        case 1: code = 0x80 + ((pick << 8 | payload) % 0x780); break;
        case 2: code = 0x800 + ((pick << 8 | payload) * 37 % 0xD000); break;  // below the surrogates
        default: code = 0x10000 + ((pick << 16 | payload << 8 | next()) % 0x100000); break;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | code >> 6));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | code >> 18));
            out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// Strict validity: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        std::uint32_t code;
        if (lead < 0x80) { length = 1; code = lead; }
        else if (lead >= 0xC2 && lead <= 0xDF) { length = 2; code = lead & 0x1F; }
        else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; code = lead & 0x0F; }
        else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; code = lead & 0x07; }
        else return false;
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (!IsContinuation(text[i + k]))
                return false;
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

std::size_t Characters(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += IsContinuation(c) ? 0 : 1;
    return count;
}

// Whether `result` is text[0, k) followed by the suffix, for some k.
bool IsPrefixAndSuffix(const std::string& text, const std::string& suffix, const std::string& result)
{
    if (result.size() < suffix.size() || result.size() - suffix.size() > text.size())
        return false;
    const std::size_t kept = result.size() - suffix.size();
    return result.compare(0, kept, text, 0, kept) == 0 && result.compare(kept, suffix.size(), suffix) == 0;
}

// The byte length of the first `count` characters of valid UTF-8.
std::size_t BytesOfCharacters(const std::string& text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if (!IsContinuation(text[i]) && seen++ == count)
            break;
    }
    return i;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Input input(data, size);
    const std::int32_t limit = input.Int32();
    const std::uint8_t mode = input.Byte();
    const std::string suffix = input.Bytes(input.Byte() % 8);
    const std::string text = (mode & 1) ? MakeUtf8(input.Rest()) : input.Rest();

    // Bytes: the limit read as unsigned; the first `limit` bytes and the
    // suffix when the text has that many, else the text.
    const std::string bytes = NStringTool::Shorten(text, suffix, limit);
    const std::uint32_t byteLimit = static_cast<std::uint32_t>(limit);
    if (byteLimit <= text.size())
        FUZZ_REQUIRE(bytes == text.substr(0, byteLimit) + suffix);
    else
        FUZZ_REQUIRE(bytes == text);

    // Characters: on any text the result is the text or a prefix of it and
    // the suffix, never longer than the text and the suffix.
    const std::string characters = NStringTool::ShortenUtf8(text, suffix, limit);
    FUZZ_REQUIRE(characters.size() <= text.size() + suffix.size());
    FUZZ_REQUIRE(characters == text || IsPrefixAndSuffix(text, suffix, characters));
    if (text.empty() || limit < 1)
        FUZZ_REQUIRE(characters == text);

    // The ranges' cuts, from an exact-size buffer, are the std::string forms'.
    {
        namespace R = NStringTool::Ranges;
        const Fuzz::ExactCopy exact(text);
        const auto shortened = [&](bool cut, std::size_t keep) { return cut ? text.substr(0, keep) + suffix : text; };
        std::size_t keep = SIZE_MAX;
        const bool cutBytes = R::ShortenKeep(exact.size(), limit, &keep);
        FUZZ_REQUIRE(shortened(cutBytes, keep) == bytes && (cutBytes || keep == SIZE_MAX));
        keep = SIZE_MAX;
        const bool cutCharacters = R::ShortenUtf8Keep(exact.data(), exact.size(), limit, &keep);
        FUZZ_REQUIRE(shortened(cutCharacters, keep) == characters && (cutCharacters || keep == SIZE_MAX));
    }

    // On valid UTF-8 the cut falls between characters: exactly `limit` of
    // them are kept when the text holds that many, else the text comes back.
    if (IsValidUtf8(text)) {
        const std::size_t total = Characters(text);
        if (limit >= 1 && total >= static_cast<std::size_t>(limit)) {
            const std::size_t kept = BytesOfCharacters(text, static_cast<std::size_t>(limit));
            FUZZ_REQUIRE(kept == text.size() || !IsContinuation(text[kept]));
            FUZZ_REQUIRE(characters == text.substr(0, kept) + suffix);
        } else {
            FUZZ_REQUIRE(characters == text);
        }
    }
    return 0;
}
