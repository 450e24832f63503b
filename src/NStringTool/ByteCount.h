// The one test that Shorten, First and Last make of a byte count against a
// text's length. Internal to NStringTool; the tests reach it directly so that
// lengths beyond 4 GiB can be checked without such a text.
#pragma once

#include <cstddef>

namespace NStringTool {
namespace detail {

// True when a text of `length` bytes holds at least `count` bytes. A negative
// count never fits, whatever the length: it is tested before it is widened,
// so no cast can turn it into a length that a text of 4 GiB or more has.
//   CountFits(3, 3) -> true   CountFits(4, 3) -> false   CountFits(-1, SIZE_MAX) -> false
constexpr bool CountFits(int count, std::size_t length) noexcept
{
    return count >= 0 && static_cast<std::size_t>(count) <= length;
}

}  // namespace detail
}  // namespace NStringTool
