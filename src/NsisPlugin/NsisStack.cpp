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

bool PushText(StackEntry** top, int stringSize, const NsisChar* text, std::size_t length) noexcept
{
    if (!top)
        return false;
    const std::size_t room = stringSize > 0 ? static_cast<std::size_t>(stringSize) : 1;
    const bool fits = length < room;
    StackEntry* const entry =
        static_cast<StackEntry*>(GlobalAlloc(GPTR, offsetof(StackEntry, Text) + room * sizeof(NsisChar)));
    if (!entry)
        return false;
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

bool PushAscii(StackEntry** top, int stringSize, const char* text) noexcept
{
    NsisChar wide[64] = {};
    std::size_t length = 0;
    while (text[length] != 0 && length + 1 < sizeof wide / sizeof wide[0]) {
        wide[length] = static_cast<NsisChar>(text[length]);
        ++length;
    }
    return PushText(top, stringSize, wide, length);
}

}  // namespace NsisPlugin
