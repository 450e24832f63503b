#include "NsisStack.h"

#include <cstddef>

namespace NsisPlugin {
namespace {

// The entry's text: as many characters as the block was allocated for,
// which the declared one-character array does not say.
NsisChar* TextOf(StackEntry* entry)
{
    return reinterpret_cast<NsisChar*>(reinterpret_cast<char*>(entry) + offsetof(StackEntry, Text));
}

}  // namespace

PoppedEntry::~PoppedEntry()
{
    if (entry_)
        GlobalFree(entry_);
}

bool PoppedEntry::Take(StackEntry** top) noexcept
{
    // One object holds one entry at most: a second Take is refused, as overwriting entry_ would
    // leak the first.
    if (entry_ || !top || !*top)
        return false;
    entry_ = *top;
    *top = entry_->Next;
    entry_->Next = nullptr;
    return true;
}

NsisView PoppedEntry::Text(int stringSize) const
{
    if (!entry_ || stringSize <= 0)
        return NsisView();
    const std::size_t limit = static_cast<std::size_t>(stringSize);
    std::size_t length = 0;
    const NsisChar* const text = TextOf(entry_);
    while (length < limit && text[length] != 0)
        ++length;
    return NsisView(text, length);
}

namespace {

// The room of an entry for texts of `stringSize` characters.
std::size_t RoomFor(int stringSize)
{
    return stringSize > 0 ? static_cast<std::size_t>(stringSize) : 1;
}

StackEntry* NewEntry(int stringSize)
{
    return static_cast<StackEntry*>(GlobalAlloc(GPTR, offsetof(StackEntry, Text) + RoomFor(stringSize) * sizeof(NsisChar)));
}

// Writes `text` into the zeroed `entry` (or leaves it empty when it does
// not fit) and links it on top; whether it fitted.
bool Link(StackEntry** top, StackEntry* entry, int stringSize, const NsisChar* text, std::size_t length)
{
    const bool fits = length < RoomFor(stringSize);
    // GPTR zeroes the block: the text ends in NUL.
    if (fits) {
        NsisChar* const out = TextOf(entry);
        for (std::size_t i = 0; i < length; ++i)
            out[i] = text[i];
    }
    entry->Next = *top;
    *top = entry;
    return fits;
}

// An ASCII word as the installer's characters, cut at 63.
struct AsciiText {
    explicit AsciiText(const char* text)
    {
        while (text[length] != 0 && length + 1 < sizeof chars / sizeof chars[0]) {
            chars[length] = static_cast<NsisChar>(text[length]);
            ++length;
        }
    }
    NsisChar chars[64] = {};
    std::size_t length = 0;
};

}  // namespace

bool PushText(StackEntry** top, int stringSize, const NsisChar* text, std::size_t length) noexcept
{
    if (!top)
        return false;
    StackEntry* const entry = NewEntry(stringSize);
    if (!entry)
        return false;
    return Link(top, entry, stringSize, text, length);
}

bool PushAscii(StackEntry** top, int stringSize, const char* text) noexcept
{
    const AsciiText word(text);
    return PushText(top, stringSize, word.chars, word.length);
}

PushRoom::PushRoom(int stringSize, std::size_t count) noexcept : stringSize_(stringSize)
{
    if (count > kMost)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        entries_[i] = NewEntry(stringSize);
        if (!entries_[i]) {
            for (std::size_t j = 0; j < i; ++j)
                GlobalFree(entries_[j]);
            return;
        }
    }
    count_ = count;
}

PushRoom::~PushRoom()
{
    for (std::size_t i = next_; i < count_; ++i)
        GlobalFree(entries_[i]);
}

bool PushRoom::Push(StackEntry** top, const NsisChar* text, std::size_t length) noexcept
{
    if (!top || next_ >= count_)
        return false;
    return Link(top, entries_[next_++], stringSize_, text, length);
}

bool PushRoom::PushAscii(StackEntry** top, const char* text) noexcept
{
    const AsciiText word(text);
    return Push(top, word.chars, word.length);
}

}  // namespace NsisPlugin
