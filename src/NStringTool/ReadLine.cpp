// Reading a line of text with either line-end convention.
#include "NStringTool.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <istream>
#include <streambuf>

namespace NStringTool {
namespace {

// The get area of a stream buffer is protected. A pointer to its member taken
// through a derived class reaches it on any stream buffer, which lets the line
// be found with memchr in the buffered bytes instead of one call per byte.
class GetArea : public std::streambuf {
public:
    static const char* Next(std::streambuf& buffer) { return (buffer.*&GetArea::gptr)(); }
    static const char* End(std::streambuf& buffer) { return (buffer.*&GetArea::egptr)(); }
    static void Consume(std::streambuf& buffer, int count) { (buffer.*&GetArea::gbump)(count); }
};

// Appends the line's part of data[0, size) (TextRanges.h: a LF ends it, CRs
// are dropped); returns the bytes consumed and sets *ended when a LF was met.
// (Inline: out of line, GCC reads short lines about a tenth slower.)
[[gnu::always_inline]] inline std::size_t AppendLinePart(std::string& line, const char* data, std::size_t size,
                                                         bool* ended)
{
    return Ranges::ScanLine(data, size, ended, [&](Ranges::Range run) {
        line.append(data + run.offset, run.size);
        return true;
    });
}

// What get() does when its buffer throws: badbit, and the exception again
// when badbit is in the exception mask; otherwise failbit too (that get()
// extracted nothing), which throws ios_base::failure when failbit is in it.
void FailAsGetDoes(std::istream& stream)
{
    const std::ios_base::iostate mask = stream.exceptions();
    stream.exceptions(std::ios_base::goodbit);
    stream.setstate(std::ios_base::badbit);
    if (mask & std::ios_base::badbit) {
        try {
            stream.exceptions(mask);  // throws ios_base::failure: badbit is set
        } catch (const std::ios_base::failure&) {
        }
        throw;  // the buffer's own exception, still being handled by the caller
    }
    stream.exceptions(mask);
    stream.setstate(std::ios_base::failbit);
}

}  // namespace

// Works as the loop of get() calls that it replaces, on the stream buffer's
// bytes: one sentry (a stream that is not good gets failbit and the call
// ends), then the line rule (Ranges::ScanLine) on the buffered bytes. An
// empty buffer is refilled by taking one byte with sbumpc(), as get() would. Meeting the end sets eofbit and failbit together,
// as the last get() does, so with failbit in the exception mask the exception
// leaves a line already without CRs.
int ReadLine(std::ifstream& stream, std::string* line)
{
    line->clear();
    std::istream& in = stream;
    // The sentry's work, inline where it has none to do: a good stream that
    // is tied to no output stream. Otherwise the sentry itself (it fails a
    // stream that is not good, and flushes the tied stream).
    if (!in.good() || in.tie() != nullptr) {
        const std::istream::sentry ok(in, true);
        if (!ok)
            return 1;
    }
    std::streambuf& buffer = *in.rdbuf();
    using Traits = std::streambuf::traits_type;
    std::ios_base::iostate state = std::ios_base::goodbit;
    for (;;) {
        const char* const next = GetArea::Next(buffer);
        const std::size_t buffered = static_cast<std::size_t>(GetArea::End(buffer) - next);
        if (buffered == 0) {
            Traits::int_type c;
            try {
                c = buffer.sbumpc();
            } catch (...) {
                FailAsGetDoes(in);
                return 1;
            }
            if (Traits::eq_int_type(c, Traits::eof())) {
                state = std::ios_base::eofbit | std::ios_base::failbit;
                break;
            }
            const char byte = Traits::to_char_type(c);
            bool ended = false;
            AppendLinePart(*line, &byte, 1, &ended);
            if (ended)
                break;
            continue;
        }
        const std::size_t span = buffered < INT_MAX ? buffered : INT_MAX;
        bool ended = false;
        GetArea::Consume(buffer, static_cast<int>(AppendLinePart(*line, next, span, &ended)));
        if (ended)
            break;
    }
    if (state != std::ios_base::goodbit)
        in.setstate(state);
    return 1;
}

}  // namespace NStringTool
