// Trimming against a set of bytes, and blanks: the std::string forms of the
// ranges in TextRanges.h, cutting strings in place through the same span
// search (ByteSets.h).
#include "NStringTool.h"
#include "TextRanges.h"

#include <cstddef>
#include <cstring>

#include "ByteSets.h"

namespace NStringTool {
namespace {

using Sets::Span;

// The bytes of a string that may be read: its capacity and the terminator.
std::size_t Readable(const std::string& text)
{
    return text.capacity() + 1;
}

// Cuts `text` in place to `span`. Nothing is copied except the kept bytes
// when leading ones go.
inline void CutTo(std::string& text, Span span)
{
    if (span.first != 0)
        std::memmove(&text[0], text.data() + span.first, span.end - span.first);
    text.erase(span.end - span.first);  // sets the length; no call, unlike resize
}

// KeepSpan over every string of [begin, end), the set read once. The empty
// set strips nothing and wants nothing.
void KeepSpans(std::string* begin, std::string* end, const char* set, bool strip)
{
    if (*set == '\0') {
        if (!strip)
            for (std::string* text = begin; text != end; ++text)
                text->clear();
        return;
    }
    Sets::WithSet(set, [&](const auto& members) {
        for (std::string* text = begin; text != end; ++text)
            CutTo(*text, Sets::SpanOf(text->data(), text->size(), Readable(*text), members, strip));
    });
}

// The string forms. A range that fits a new string's inline buffer is copied
// into one (no allocation, and no bytes moved within the text first); a
// longer one is cut where it stands in the text, whose buffer leaves by a
// move. A text that keeps nothing gives a new empty string, not the text's
// buffer.
inline __attribute__((always_inline)) std::string KeptString(std::string& text, Span kept)
{
    const std::size_t size = kept.end - kept.first;
    if (size <= std::string().capacity())
        return std::string(text.data() + kept.first, size);
    CutTo(text, kept);
    return std::move(text);
}

}  // namespace

// The Trim of the header for the texts and sets its inline part leaves.
std::string Detail::TrimAny(std::string& text, const char* set)
{
    return KeptString(text, Sets::KeptSpan(text.data(), text.size(), Readable(text), set, true));
}

std::string TrimValid(std::string text, const char* set)
{
    return KeptString(text, Sets::KeptSpan(text.data(), text.size(), Readable(text), set, false));
}

// Each entry is cut where it stands (no copy), the set read once.
int Trim(std::vector<std::string>& list, const char* set)
{
    KeepSpans(list.data(), list.data() + list.size(), set, true);
    return static_cast<int>(list.size());
}

int TrimValid(std::vector<std::string>& list, const char* set)
{
    KeepSpans(list.data(), list.data() + list.size(), set, false);
    return static_cast<int>(list.size());
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

std::string RemoveBlanks(const std::string& text)
{
    const Ranges::Range kept = Ranges::RemoveBlanksRange(text.data(), text.size());
    if (kept.size == text.size())
        return text;
    return std::string(text.data() + kept.offset, kept.size);
}

}  // namespace NStringTool
