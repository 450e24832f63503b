/*
 * Builds pseudo-random texts, string lists and files for the benchmarks. Each generator is a
 * lambda handed to `Cached` with its parameters as the key, so its cost falls on the first call
 * with those parameters and later calls only look the result up. The returned references stay
 * valid until static objects are destroyed. `Cached` takes no lock, so calls must not overlap
 * between threads. `CrLfFile` caches a path rather than the content, and registers the file for
 * removal at exit.
 */
#include "Inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Bench {
namespace {

// xorshift64*: fast, and the same inputs on every machine.
class Random {
public:
    // The seed must not be 0: the shifts and XORs in `Next` would keep the state at 0, and every
    // number would be 0.
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }

    // A number from `low` to `high`, both included.
    std::size_t Between(std::size_t low, std::size_t high)
    {
        // Needs low <= high and a range smaller than all of std::size_t, or the divisor wraps to
        // 0. Between(0, 3) takes the remainder by 4.
        return low + static_cast<std::size_t>(Next() % (high - low + 1));
    }

    char Letter() { return static_cast<char>('a' + Next() % 26); }

private:
    std::uint64_t state_;
};

// Mean 8 gives 4 to 12, mean 5 gives 3 to 7. Halving rounds down, so a mean of 1 gives exactly 1
// and only a mean of 0 can give 0.
std::size_t AroundSize(Random& random, std::size_t mean)
{
    return random.Between(mean - mean / 2, mean + mean / 2);
}

void AppendLetters(Random& random, std::string& out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(random.Letter());
}

// Keeps each generated input for the rest of the run.
template <typename Key, typename Value, typename Make>
const Value& Cached(const Key& key, Make make)
{
    // `Make` is a different closure type for each caller, so each has its own map. QuotedLine and
    // Utf8Text, both std::size_t to std::string, would otherwise return each other's entries for
    // equal keys.
    static std::map<Key, std::unique_ptr<Value>> cache;
    // The empty slot is inserted before `make` runs; if `make` throws, it stays null and the next
    // call tries again.
    std::unique_ptr<Value>& slot = cache[key];
    if (!slot)
        slot = std::make_unique<Value>(make());
    return *slot;
}

// Removes the files of CrLfFile at the end of the run.
struct TemporaryFiles {
    std::vector<std::string> paths;
    ~TemporaryFiles()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
};

// Stops at whichever limit is reached first; a caller switches one off by passing SIZE_MAX.
// `fieldSize` must be at least 1, since a size of 0 would make `size - left` wrap below.
std::string QuotedFields(Random& random, std::size_t bytes, std::size_t fieldSize, std::size_t maxFields)
{
    std::string text;
    // Leaves room for a last field begun just under `bytes`. When QuotedLine passes SIZE_MAX, the
    // sum wraps to 19 and the string simply grows as needed.
    text.reserve(bytes + 2 * fieldSize + 4);
    for (std::size_t fields = 0; text.size() < bytes && fields < maxFields; ++fields) {
        if (fields != 0)
            text.push_back(' ');
        const std::size_t size = AroundSize(random, fieldSize);
        if (random.Next() % 5 == 0) {
            // Both words get at least one letter: size 7 splits into 3 and 4, size 1 becomes 1 and
            // 1.
            const std::size_t left = size / 2 == 0 ? 1 : size / 2;
            text.push_back('"');
            AppendLetters(random, text, left);
            text.push_back(' ');
            AppendLetters(random, text, size - left == 0 ? 1 : size - left);
            text.push_back('"');
        } else {
            AppendLetters(random, text, size);
        }
    }
    return text;
}

}  // namespace

const std::string& FieldText(std::size_t bytes, std::size_t fieldSize, char separator)
{
    return Cached<std::tuple<std::size_t, std::size_t, char>, std::string>(
        std::make_tuple(bytes, fieldSize, separator), [&] {
            // Neither `bytes` nor `separator` enters the seed, so for one field size and separator
            // a shorter text is the beginning of a longer one.
            Random random(0x9E3779B97F4A7C15ULL ^ fieldSize);
            std::string text;
            text.reserve(bytes + 2 * fieldSize + 1);
            // `fieldSize` must be at least 1, or the text stays empty and the loop never ends. The
            // last field is kept whole, so the text may pass `bytes` but doesn't end in a
            // separator.
            while (text.size() < bytes) {
                if (!text.empty())
                    text.push_back(separator);
                AppendLetters(random, text, AroundSize(random, fieldSize));
            }
            return text;
        });
}

const std::string& QuotedFieldText(std::size_t bytes, std::size_t fieldSize)
{
    return Cached<std::pair<std::size_t, std::size_t>, std::string>(std::make_pair(bytes, fieldSize), [&] {
        Random random(0xD1B54A32D192ED03ULL ^ fieldSize);
        return QuotedFields(random, bytes, fieldSize, SIZE_MAX);
    });
}

const std::string& QuotedLine(std::size_t pieces)
{
    return Cached<std::size_t, std::string>(pieces, [&] {
        Random random(0x8CB92BA72F3D8DD7ULL);
        return QuotedFields(random, SIZE_MAX, 8, pieces);
    });
}

const std::vector<std::string>& PaddedStrings(std::size_t count, std::size_t size)
{
    return Cached<std::pair<std::size_t, std::size_t>, std::vector<std::string>>(std::make_pair(count, size), [&] {
        Random random(0xA0761D6478BD642FULL ^ size);
        std::vector<std::string> strings(count);
        for (std::string& s : strings) {
            for (std::size_t i = random.Between(0, 8); i != 0; --i)
                s.push_back(random.Next() % 2 ? ' ' : '\t');
            // The letters at both ends of the middle stop a trim exactly at the padding, even
            // where the middle has blanks of its own.
            AppendLetters(random, s, 1);
            const std::size_t middle = AroundSize(random, size);
            for (std::size_t i = 0; i < middle; ++i)
                s.push_back(random.Next() % 6 == 0 ? ' ' : random.Letter());
            AppendLetters(random, s, 1);
            for (std::size_t i = random.Between(0, 8); i != 0; --i)
                s.push_back(random.Next() % 2 ? ' ' : '\t');
        }
        return strings;
    });
}

const std::vector<std::string>& ShortPaddedStrings(std::size_t count)
{
    return Cached<std::size_t, std::vector<std::string>>(count, [&] {
        Random random(0x8EBC6AF09C88C6E3ULL);
        std::vector<std::string> strings(count);
        for (std::string& s : strings) {
            const std::size_t lead = random.Between(0, 3);
            const std::size_t trail = random.Between(0, 3);
            const std::size_t middle = random.Between(13, 17) - lead - trail;  // at least 7
            for (std::size_t i = 0; i < lead; ++i)
                s.push_back(random.Next() % 2 ? ' ' : '\t');
            AppendLetters(random, s, 1);
            // Starts at 2 because `middle` counts the two edge letters: lead 1, trail 2 and a
            // total of 15 leave 12, so 10 characters are added here.
            for (std::size_t i = 2; i < middle; ++i)
                s.push_back(random.Next() % 6 == 0 ? ' ' : random.Letter());
            AppendLetters(random, s, 1);
            for (std::size_t i = 0; i < trail; ++i)
                s.push_back(random.Next() % 2 ? ' ' : '\t');
        }
        return strings;
    });
}

const std::string& Utf8Text(std::size_t bytes)
{
    return Cached<std::size_t, std::string>(bytes, [&] {
        Random random(0xE7037ED1A0B428DBULL);
        std::string text;
        text.reserve(bytes + 4);
        while (text.size() < bytes) {
            // The shares 10, 3, 2 and 1 of 16 average 26 / 16 = 1.625 bytes per character.
            const std::uint64_t pick = random.Next() % 16;
            if (pick < 10) {  // one byte
                text.push_back(random.Letter());
            } else if (pick < 13) {  // two bytes: U+0080 to U+07FF
                // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms.
                text.push_back(static_cast<char>(0xC2 + random.Next() % 30));
                text.push_back(static_cast<char>(0x80 + random.Next() % 64));
            } else if (pick < 15) {  // three bytes: U+1000 to U+CFFF
                // Leaves out 0xE0 and 0xED, whose second byte has a narrower range, so any
                // continuation byte is valid here.
                text.push_back(static_cast<char>(0xE1 + random.Next() % 12));
                text.push_back(static_cast<char>(0x80 + random.Next() % 64));
                text.push_back(static_cast<char>(0x80 + random.Next() % 64));
            } else {  // four bytes: U+10000 to U+3FFFF
                text.push_back(static_cast<char>(0xF0));
                // After 0xF0 a second byte below 0x90 would be an overlong form.
                text.push_back(static_cast<char>(0x90 + random.Next() % 48));
                text.push_back(static_cast<char>(0x80 + random.Next() % 64));
                text.push_back(static_cast<char>(0x80 + random.Next() % 64));
            }
        }
        return text;
    });
}

// Counts the bytes that aren't continuation bytes (10xxxxxx), so E1 80 80 counts once. It doesn't
// validate the text.
std::size_t Utf8Characters(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

const std::string& CrLfFile(std::size_t bytes, std::size_t lineSize)
{
    // Holds its own copies of the paths: the cache is constructed later and therefore destroyed
    // before this object.
    static TemporaryFiles files;
    return Cached<std::pair<std::size_t, std::size_t>, std::string>(std::make_pair(bytes, lineSize), [&] {
        const char* folder = std::getenv("TMPDIR");
        // The process id keeps runs of several builds at once apart: each
        // removes its own files at its end.
        std::string path = std::string(folder && *folder ? folder : "/tmp") + "/NStringToolBenchmark-" +
                           std::to_string(getpid()) + "-" + std::to_string(bytes) + "-" + std::to_string(lineSize) +
                           ".txt";
        Random random(0x589965CC75374CC3ULL ^ lineSize);
        std::string text;
        text.reserve(bytes + 2 * lineSize + 2);
        while (text.size() < bytes) {
            const std::size_t size = AroundSize(random, lineSize - 2);
            for (std::size_t i = 0; i < size; ++i)
                text.push_back(random.Next() % 7 == 0 ? ' ' : random.Letter());
            text += "\r\n";
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so a write error that shows up only then is still caught by
        // the check below.
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + path);
        files.paths.push_back(path);
        return path;
    });
}

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Bench
