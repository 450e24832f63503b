/*
 * Builds a linked list of entries in raw memory and reads it back, with one or two bytes per
 * character. Both Push forms turn their text into numeric units for PushUnits, which alone lays
 * out an entry; Texts and WideTexts decode what Units reads. A called function gets the address of
 * top_ and may pop or push, so the readers and the destructor work on whatever list it leaves.
 */
#include "NsisFakeStack.h"

#include "WideNames.h"

#include <gtest/gtest.h>

namespace TestSupport {

NsisFakeStack::~NsisFakeStack()
{
    while (top_) {
        // The link lies inside the block, so it is read before the block is freed.
        NsisEntry* const next = top_->Next;
        GlobalFree(top_);
        top_ = next;
    }
}

void NsisFakeStack::PushUnits(const std::vector<unsigned>& units)
{
    // Strictly less, to leave room for the NUL: a string size of 1024 takes at most 1023 units. A
    // longer text fails the test and pushes nothing.
    ASSERT_LT(units.size(), static_cast<std::size_t>(stringSize_)) << "the text does not fit an entry";
    // GPTR zeroes the block, so the text is NUL-terminated without a write of its own.
    auto* const entry =
        static_cast<NsisEntry*>(GlobalAlloc(GPTR, sizeof(NsisEntry) + static_cast<std::size_t>(stringSize_) * charSize_));
    ASSERT_NE(entry, nullptr);
    unsigned char* const chars = reinterpret_cast<unsigned char*>(entry + 1);
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Low byte first, as UTF-16 lies in memory on Windows: 0x20AC is stored as AC, then 20.
        chars[i * charSize_] = static_cast<unsigned char>(units[i] & 0xFF);
        if (charSize_ == 2)
            chars[i * charSize_ + 1] = static_cast<unsigned char>(units[i] >> 8);
    }
    entry->Next = top_;
    top_ = entry;
}

void NsisFakeStack::Push(const std::string& ascii)
{
    std::vector<unsigned> units;
    for (const char c : ascii)
        units.push_back(static_cast<unsigned char>(c));
    PushUnits(units);
}

void NsisFakeStack::Push(const std::wstring& wide, const std::string& ansi)
{
    std::vector<unsigned> units;
    if (charSize_ == 2) {
        for (const wchar_t c : wide)
            units.push_back(static_cast<unsigned>(c));
    } else {
        for (const char c : ansi)
            units.push_back(static_cast<unsigned char>(c));
    }
    PushUnits(units);
}

std::vector<std::vector<unsigned>> NsisFakeStack::Units() const
{
    std::vector<std::vector<unsigned>> texts;
    for (const NsisEntry* entry = top_; entry; entry = entry->Next) {
        const unsigned char* const chars = reinterpret_cast<const unsigned char*>(entry + 1);
        std::vector<unsigned> text;
        for (std::size_t i = 0;; ++i) {
            unsigned value = chars[i * charSize_];
            if (charSize_ == 2)
                value |= static_cast<unsigned>(chars[i * charSize_ + 1]) << 8;
            if (value == 0)
                break;
            text.push_back(value);
        }
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> NsisFakeStack::Texts() const
{
    std::vector<std::string> texts;
    for (const std::vector<unsigned>& units : Units()) {
        std::string text;
        for (const unsigned value : units)
            text += value < 0x80 ? static_cast<char>(value) : '?';
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::wstring> NsisFakeStack::WideTexts() const
{
    std::vector<std::wstring> texts;
    for (const std::vector<unsigned>& units : Units()) {
        std::wstring text;
        if (charSize_ == 2) {
            for (const unsigned value : units)
                text += static_cast<wchar_t>(value);
        } else {
            std::string bytes;
            for (const unsigned value : units)
                bytes += static_cast<char>(value);
            // The bytes are converted together, because in some ANSI code pages one character
            // takes two bytes. A failed conversion gives the marker text, so a comparison shows
            // it.
            text = FromCodePage(bytes, CP_ACP).value_or(L"<no text of the ANSI code page>");
        }
        texts.push_back(text);
    }
    return texts;
}

}  // namespace TestSupport
