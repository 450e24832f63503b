/*
 * Copies text into a caller's buffer whole or not at all: the room is tested before the first unit
 * is written.
 */
#include "CallerBuffer.h"

#include <cstring>

namespace InnoSetup {
namespace {

bool Fits(std::size_t length, wchar_t* buffer, int capacity) noexcept
{
    // Strictly less, so that the NUL has room: length 4 needs capacity 5. The capacity is tested
    // before the cast, which would turn -1 into a huge size.
    return buffer && capacity > 0 && length < static_cast<std::size_t>(capacity);
}

int Cleared(wchar_t* buffer, int capacity) noexcept
{
    if (buffer && capacity > 0)
        buffer[0] = L'\0';
    return 0;
}

}  // namespace

int CopyToCaller(const wchar_t* text, std::size_t length, wchar_t* buffer, int capacity) noexcept
{
    if (!Fits(length, buffer, capacity))
        return Cleared(buffer, capacity);
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = text[i];
    buffer[length] = L'\0';
    return static_cast<int>(length);
}

int CopyAsciiToCaller(const char* text, wchar_t* buffer, int capacity) noexcept
{
    const std::size_t length = std::strlen(text);
    if (!Fits(length, buffer, capacity))
        return Cleared(buffer, capacity);
    // By way of unsigned char, since a signed char would be sign-extended: 0xE4 becomes 0x00E4,
    // not 0xFFE4.
    for (std::size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    buffer[length] = L'\0';
    return static_cast<int>(length);
}

}  // namespace InnoSetup
