// The trimming rules on a caller's bytes.
#include "TextRanges.h"

#include "ByteSets.h"

namespace NStringTool {
namespace Ranges {
namespace {

Range ToRange(Sets::Span span)
{
    return Range{span.first, span.end - span.first};
}

}  // namespace

Range TrimRange(const char* data, std::size_t size, std::size_t readable, const char* set)
{
    return ToRange(Sets::KeptSpan(data, size, readable, set, true));
}

Range TrimRange(const char* data, std::size_t size, const char* set)
{
    return TrimRange(data, size, size, set);
}

Range TrimValidRange(const char* data, std::size_t size, std::size_t readable, const char* set)
{
    return ToRange(Sets::KeptSpan(data, size, readable, set, false));
}

Range TrimValidRange(const char* data, std::size_t size, const char* set)
{
    return TrimValidRange(data, size, size, set);
}

Range RemoveBlanksRange(const char* data, std::size_t size)
{
    const Sets::Span span = Sets::FindSpan(data, size, Sets::PairSet(" \t"), true);
    if (span.first == span.end)
        return Range{0, size};  // empty, or blanks only: unchanged
    return ToRange(span);
}

}  // namespace Ranges
}  // namespace NStringTool
