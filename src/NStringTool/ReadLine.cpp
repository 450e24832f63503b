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

// Appends [from, to) without its CRs.
void AppendWithoutCr(std::string& line, const char* from, const char* to)
{
    while (from != to) {
        const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(to - from));
        if (cr == nullptr) {
            line.append(from, static_cast<std::size_t>(to - from));
            return;
        }
        line.append(from, static_cast<std::size_t>(static_cast<const char*>(cr) - from));
        from = static_cast<const char*>(cr) + 1;
    }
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
// ends), then a memchr for the LF in the buffered bytes, their CRs dropped as
// they are appended. An empty buffer is refilled by taking one byte with
// sbumpc(), as get() would. Meeting the end sets eofbit and failbit together,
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
            if (c == '\n')
                break;
            if (c != '\r')
                line->push_back(Traits::to_char_type(c));
            continue;
        }
        const std::size_t span = buffered < INT_MAX ? buffered : INT_MAX;
        const char* const lf = static_cast<const char*>(std::memchr(next, '\n', span));
        const char* const stop = lf != nullptr ? lf : next + span;
        AppendWithoutCr(*line, next, stop);
        GetArea::Consume(buffer, static_cast<int>(stop - next) + (lf != nullptr ? 1 : 0));
        if (lf != nullptr)
            break;
    }
    if (state != std::ios_base::goodbit)
        in.setstate(state);
    return 1;
}

}  // namespace NStringTool
