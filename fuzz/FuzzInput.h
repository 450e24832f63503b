// Helpers shared by the fuzz targets: taking typed values off the front of the
// fuzzer's bytes, and failing loudly when a property does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Fuzz {

// Reads values from the front of the input; past its end every value is 0
// and every string empty, so any input is usable.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte()
    {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }

    char Char() { return static_cast<char>(Byte()); }

    std::int32_t Int32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | Byte();
        return static_cast<std::int32_t>(value);
    }

    // Up to `count` bytes.
    std::string Bytes(std::size_t count)
    {
        if (count > size_)
            count = size_;
        std::string out(reinterpret_cast<const char*>(data_), count);
        data_ += count;
        size_ -= count;
        return out;
    }

    std::string Rest() { return Bytes(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Ends the run with a message when a property fails; libFuzzer keeps the input.
inline void Require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", property);
        std::abort();
    }
}

#define FUZZ_REQUIRE(condition) ::Fuzz::Require((condition), #condition)

// The text's bytes in a heap block of exactly their size (none for the empty
// text: data() is then null), so that AddressSanitizer reports any read of
// the ranges (TextRanges.h) past the text's end.
class ExactCopy {
public:
    explicit ExactCopy(const std::string& text)
        : size_(text.size()), data_(text.empty() ? nullptr : new char[text.size()])
    {
        if (data_ != nullptr)
            std::memcpy(data_, text.data(), size_);
    }
    ~ExactCopy() { delete[] data_; }
    ExactCopy(const ExactCopy&) = delete;
    ExactCopy& operator=(const ExactCopy&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    char* data_;
};

}  // namespace Fuzz
