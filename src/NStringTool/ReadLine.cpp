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
std::size_t AppendLinePart(std::string& line, const char* data, std::size_t size, bool* ended)
{
    return NStringTool::Ranges::ScanLine(data, size, ended, [&](NStringTool::Ranges::Range run) {
        line.append(data + run.offset, run.size);
        return true;
    });
}

// One character taken as get() takes it, with get()'s own handling of the
// end, of a buffer that throws and of the exception mask, the standard
// library's (this code is built without exceptions). A tied stream was
// flushed once by the call's sentry; get()'s sentry would flush it again for
// every refill, so the tie is set aside while get() cannot throw (an empty
// exception mask), and kept where it can (it must not be lost then).
std::istream::int_type GetOne(std::istream& in)
{
    std::ostream* const tie = in.tie();
    if (tie == nullptr || in.exceptions() != std::ios_base::goodbit)
        return in.get();
    in.tie(nullptr);
    const std::istream::int_type c = in.get();
    in.tie(tie);
    return c;
}

}  // namespace

// Works as the loop of get() calls that it replaces, on the stream buffer's
// bytes: one sentry (a stream that is not good gets failbit and the call
// ends), then the line rule on the buffered bytes. An empty buffer is
// refilled by taking one byte with get() itself, which also sets eofbit and
// failbit together at the end, as the last get() of the loop does, so with
// failbit in the exception mask the exception leaves a line already without
// CRs.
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
    bool ended = false;
    while (!ended) {
        const char* const next = GetArea::Next(buffer);
        const std::size_t buffered = static_cast<std::size_t>(GetArea::End(buffer) - next);
        if (buffered == 0) {
            const Traits::int_type c = GetOne(in);
            if (Traits::eq_int_type(c, Traits::eof()))
                break;  // get() has set the state
            const char byte = Traits::to_char_type(c);
            AppendLinePart(*line, &byte, 1, &ended);
            continue;
        }
        const std::size_t span = buffered < INT_MAX ? buffered : INT_MAX;
        GetArea::Consume(buffer, static_cast<int>(AppendLinePart(*line, next, span, &ended)));
    }
    return 1;
}

}  // namespace NStringTool
