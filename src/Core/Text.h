// Text and lists that own their memory and say when there is no more: the
// one kind of string the shipped code holds. Nothing here throws or aborts.
// A call that needs memory is marked [[nodiscard]] and returns false when
// the heap has none; the object is then as it was before the call. Memory
// comes from the current call's reserve, else from the heap (CallMemory.h).
// Portable C++.
#pragma once

#include "CallMemory.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace AdvancedEntrySilent {

// What a lookup that may need memory for its answer found.
enum class Found : unsigned char {
    No,        // there is nothing to give
    Yes,       // the answer is in the out parameter
    NoMemory,  // the answer could not be held: out of memory
};

// A run of characters someone else owns: what every function that only reads
// a text takes. Any string with data() and size() converts to it.
template <class Char>
class BasicTextView {
public:
    constexpr BasicTextView() = default;
    constexpr BasicTextView(const Char* data, std::size_t size) : data_(data), size_(size) {}
    // A NUL-terminated text; null is the empty text.
    BasicTextView(const Char* text) : data_(text), size_(text ? Length(text) : 0) {}
    template <class String, class = decltype(static_cast<const Char*>(std::declval<const String&>().data())),
              class = decltype(std::declval<const String&>().size())>
    BasicTextView(const String& text) : data_(text.data()), size_(text.size())
    {
    }

    constexpr const Char* data() const { return data_; }
    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr Char operator[](std::size_t i) const { return data_[i]; }
    constexpr const Char* begin() const { return data_; }
    constexpr const Char* end() const { return data_ + size_; }
    Char back() const { return data_[size_ - 1]; }

    // The characters from `at` on, at most `count` of them; past the end,
    // the empty text.
    BasicTextView Part(std::size_t at, std::size_t count = static_cast<std::size_t>(-1)) const
    {
        if (at > size_)
            at = size_;
        const std::size_t left = size_ - at;
        return BasicTextView(data_ + at, count < left ? count : left);
    }
    bool StartsWith(BasicTextView prefix) const
    {
        return prefix.size_ <= size_ && Same(data_, prefix.data_, prefix.size_);
    }
    bool EndsWith(BasicTextView suffix) const
    {
        return suffix.size_ <= size_ && Same(data_ + size_ - suffix.size_, suffix.data_, suffix.size_);
    }
    // The first index of `c` at or after `from`, or kNone.
    std::size_t Find(Char c, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < size_; ++i)
            if (data_[i] == c)
                return i;
        return kNone;
    }
    // The last index of `c`, or kNone.
    std::size_t FindLast(Char c) const
    {
        for (std::size_t i = size_; i > 0; --i)
            if (data_[i - 1] == c)
                return i - 1;
        return kNone;
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    friend bool operator==(BasicTextView a, BasicTextView b)
    {
        return a.size_ == b.size_ && Same(a.data_, b.data_, a.size_);
    }
    friend bool operator!=(BasicTextView a, BasicTextView b) { return !(a == b); }

    static std::size_t Length(const Char* text)
    {
        std::size_t length = 0;
        while (text[length] != Char())
            ++length;
        return length;
    }

private:
    static bool Same(const Char* a, const Char* b, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    const Char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Characters on the heap, always followed by a NUL. Empty, it holds no
// memory and c_str() is "". Moves, never copies (Assign copies, and may
// fail).
template <class Char>
class BasicText {
public:
    using View = BasicTextView<Char>;

    BasicText() = default;
    ~BasicText() { Free(data_); }
    BasicText(const BasicText&) = delete;
    BasicText& operator=(const BasicText&) = delete;
    BasicText(BasicText&& other) noexcept : data_(other.data_), size_(other.size_), room_(other.room_)
    {
        other.data_ = nullptr;
        other.size_ = other.room_ = 0;
    }
    BasicText& operator=(BasicText&& other) noexcept
    {
        if (this != &other) {
            Free(data_);
            data_ = other.data_;
            size_ = other.size_;
            room_ = other.room_;
            other.data_ = nullptr;
            other.size_ = other.room_ = 0;
        }
        return *this;
    }

    const Char* data() const { return data_ ? data_ : Empty(); }
    // Writable only after a Reserve or Resize gave the text room.
    Char* data() { return data_ ? data_ : const_cast<Char*>(Empty()); }
    const Char* c_str() const { return data(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // How many characters it holds room for without another allocation.
    std::size_t Room() const { return data_ ? room_ : 0; }
    Char operator[](std::size_t i) const { return data_[i]; }
    Char& operator[](std::size_t i) { return data_[i]; }
    const Char* begin() const { return data(); }
    const Char* end() const { return data() + size_; }
    Char back() const { return data_[size_ - 1]; }
    View view() const { return View(data(), size_); }
    operator View() const { return view(); }

    // Room for `count` characters (and the NUL) without another allocation.
    [[nodiscard]] bool Reserve(std::size_t count)
    {
        if (count <= room_ && data_)
            return true;
        if (count >= static_cast<std::size_t>(-1) / sizeof(Char) - 1)
            return false;
        Char* grown = static_cast<Char*>(Reallocate(data_, (count + 1) * sizeof(Char)));
        if (!grown)
            return false;
        if (!data_)
            grown[0] = Char();
        data_ = grown;
        room_ = count;
        return true;
    }
    [[nodiscard]] bool Append(View text)
    {
        if (text.empty())
            return true;
        // A part of this very text stays readable across the growth.
        const bool own = data_ && text.data() >= data_ && text.data() <= data_ + size_;
        const std::size_t offset = own ? static_cast<std::size_t>(text.data() - data_) : 0;
        if (!Grow(text.size()))
            return false;
        const Char* from = own ? data_ + offset : text.data();
        std::memmove(data_ + size_, from, text.size() * sizeof(Char));
        size_ += text.size();
        data_[size_] = Char();
        return true;
    }
    [[nodiscard]] bool Append(const Char* text) { return Append(View(text)); }
    [[nodiscard]] bool Append(const BasicText& text) { return Append(text.view()); }
    [[nodiscard]] bool Append(Char c) { return Append(std::size_t(1), c); }
    [[nodiscard]] bool Append(std::size_t count, Char c)
    {
        if (count == 0)
            return true;
        if (!Grow(count))
            return false;
        for (std::size_t i = 0; i < count; ++i)
            data_[size_ + i] = c;
        size_ += count;
        data_[size_] = Char();
        return true;
    }
    [[nodiscard]] bool Assign(View text)
    {
        if (text.size() > room_ || !data_) {
            BasicText fresh;
            if (!fresh.Append(text))
                return false;
            *this = std::move(fresh);
            return true;
        }
        std::memmove(data_, text.data(), text.size() * sizeof(Char));
        size_ = text.size();
        data_[size_] = Char();
        return true;
    }
    [[nodiscard]] bool Assign(const Char* text) { return Assign(View(text)); }
    [[nodiscard]] bool Assign(const BasicText& text) { return Assign(text.view()); }
    // `count` characters: new ones are `fill`.
    [[nodiscard]] bool Resize(std::size_t count, Char fill = Char())
    {
        if (count <= size_) {
            Cut(count);
            return true;
        }
        return Append(count - size_, fill);
    }
    // Keeps the first `count` characters (all when there are fewer).
    void Cut(std::size_t count)
    {
        if (count < size_) {
            size_ = count;
            data_[size_] = Char();
        }
    }
    void clear() { Cut(0); }
    void PopBack() { Cut(size_ - 1); }
    // After writing into data() directly: the text is `count` characters
    // long (count <= the room reserved).
    void SetSize(std::size_t count)
    {
        size_ = count;
        data_[size_] = Char();
    }

    std::size_t Find(Char c, std::size_t from = 0) const { return view().Find(c, from); }
    std::size_t FindLast(Char c) const { return view().FindLast(c); }
    bool StartsWith(View prefix) const { return view().StartsWith(prefix); }
    bool EndsWith(View suffix) const { return view().EndsWith(suffix); }
    View Part(std::size_t at, std::size_t count = static_cast<std::size_t>(-1)) const
    {
        return view().Part(at, count);
    }

    static constexpr std::size_t kNone = View::kNone;

    friend bool operator==(const BasicText& a, const BasicText& b) { return a.view() == b.view(); }
    friend bool operator!=(const BasicText& a, const BasicText& b) { return !(a == b); }
    friend bool operator==(const BasicText& a, View b) { return a.view() == b; }
    friend bool operator!=(const BasicText& a, View b) { return !(a.view() == b); }
    friend bool operator==(View a, const BasicText& b) { return a == b.view(); }
    friend bool operator!=(View a, const BasicText& b) { return !(a == b.view()); }
    friend bool operator==(const BasicText& a, const Char* b) { return a.view() == View(b); }
    friend bool operator!=(const BasicText& a, const Char* b) { return !(a.view() == View(b)); }

private:
    // Room for `more` characters past the end; the room doubles, so that
    // appending one at a time stays linear.
    bool Grow(std::size_t more)
    {
        if (more > static_cast<std::size_t>(-1) / 4 - size_)
            return false;
        const std::size_t wanted = size_ + more;
        if (wanted <= room_ && data_)
            return true;
        const std::size_t doubled = room_ * 2;
        return Reserve(wanted > doubled ? wanted : doubled);
    }
    static const Char* Empty()
    {
        static const Char none[1] = {};
        return none;
    }

    Char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
};

using Text = BasicText<char>;
using TextView = BasicTextView<char>;
using WideText = BasicText<wchar_t>;
using WideView = BasicTextView<wchar_t>;

// `number` in decimal after `text`. (32 bits: a 64-bit division would link
// a helper of libgcc's on x86.)
[[nodiscard]] inline bool AppendDecimal(Text& text, unsigned long number)
{
    char digits[12];
    std::size_t at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    return text.Append(TextView(digits + at, sizeof digits - at));
}

// A sequence of T on the heap that moves its elements and never copies them
// (T is moved on growth, so it must move without failing).
template <class T>
class List {
public:
    List() = default;
    ~List()
    {
        clear();
        Free(items_);
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    List(List&& other) noexcept : items_(other.items_), size_(other.size_), room_(other.room_)
    {
        other.items_ = nullptr;
        other.size_ = other.room_ = 0;
    }
    List& operator=(List&& other) noexcept
    {
        if (this != &other) {
            clear();
            Free(items_);
            items_ = other.items_;
            size_ = other.size_;
            room_ = other.room_;
            other.items_ = nullptr;
            other.size_ = other.room_ = 0;
        }
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T* begin() { return items_; }
    T* end() { return items_ + size_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + size_; }
    T& back() { return items_[size_ - 1]; }
    const T& back() const { return items_[size_ - 1]; }

    // Room for `count` elements without another allocation.
    [[nodiscard]] bool Reserve(std::size_t count)
    {
        if (count <= room_)
            return true;
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            return false;
        T* grown = static_cast<T*>(AdvancedEntrySilent::Allocate(count * sizeof(T)));
        if (!grown)
            return false;
        for (std::size_t i = 0; i < size_; ++i) {
            new (grown + i) T(std::move(items_[i]));
            items_[i].~T();
        }
        Free(items_);
        items_ = grown;
        room_ = count;
        return true;
    }
    [[nodiscard]] bool Append(T&& item)
    {
        if (size_ == room_ && !Reserve(room_ < 4 ? 4 : room_ * 2))
            return false;
        new (items_ + size_) T(std::move(item));
        ++size_;
        return true;
    }
    // A copy of `item` at the end (T copyable: a handle, a number).
    [[nodiscard]] bool Append(const T& item)
    {
        T copy(item);
        return Append(std::move(copy));
    }
    void PopBack() { items_[--size_].~T(); }
    void clear()
    {
        while (size_ > 0)
            PopBack();
    }

private:
    T* items_ = nullptr;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
};

// A fixed number of zeroed T on the heap (T trivial: bytes, numbers), for a
// buffer that Windows fills.
template <class T>
class Block {
public:
    Block() = default;
    ~Block() { Free(items_); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // `count` zeroed items in place of the ones held; false, holding none,
    // when there is no memory for them.
    [[nodiscard]] bool Allocate(std::size_t count)
    {
        Free(items_);
        items_ = nullptr;
        size_ = 0;
        if (count == 0)
            return true;
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            return false;
        items_ = static_cast<T*>(AdvancedEntrySilent::Allocate(count * sizeof(T)));
        if (!items_)
            return false;
        std::memset(items_, 0, count * sizeof(T));
        size_ = count;
        return true;
    }
    T* data() { return items_; }
    const T* data() const { return items_; }
    std::size_t size() const { return size_; }

private:
    T* items_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace AdvancedEntrySilent
