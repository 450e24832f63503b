// Line reading over arbitrary bytes, written to a file of this process's own
// and read back through std::ifstream in binary mode (POSIX: the file is
// removed while open).
#include "FuzzInput.h"
#include "NStringTool.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

const std::string& FilePath()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/ReadLineFuzzer-" + std::to_string(getpid()) + ".bin";
    }();
    return path;
}

// The line read the plain way, one get() per character: the stream states
// that ReadLine must leave behind.
void ReadLineByGet(std::ifstream& stream, std::string& line)
{
    line.clear();
    char c;
    while (stream.get(c) && c != '\n')
        if (c != '\r')
            line.push_back(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_REQUIRE(out.good());
    }

    std::ifstream stream(FilePath(), std::ios::binary);
    std::ifstream byGet(FilePath(), std::ios::binary);
    FUZZ_REQUIRE(stream.is_open() && byGet.is_open());
    // Open streams read on; removing the file now leaves nothing behind
    // however the fuzzer ends.
    std::remove(FilePath().c_str());
    std::string lineByGet;
    // Every call but the last ends at a LF and leaves the stream good; the
    // last meets the end of the file and sets eof and fail. There is one call
    // per LF and one more, so the calls end.
    const std::size_t lineFeeds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    std::string joined;
    std::string line = "earlier content";
    for (std::size_t call = 0;; ++call) {
        FUZZ_REQUIRE(call <= lineFeeds);
        FUZZ_REQUIRE(NStringTool::ReadLine(stream, &line) == 1);
        FUZZ_REQUIRE(line.find('\r') == std::string::npos && line.find('\n') == std::string::npos);
        ReadLineByGet(byGet, lineByGet);
        FUZZ_REQUIRE(line == lineByGet && stream.rdstate() == byGet.rdstate());
        if (call != 0)
            joined.push_back('\n');
        joined += line;
        if (stream.eof()) {
            FUZZ_REQUIRE(stream.fail() && !stream.bad());
            FUZZ_REQUIRE(call == lineFeeds);
            break;
        }
        FUZZ_REQUIRE(stream.good());
    }

    // The lines joined with LF give the input without its CRs.
    std::string expected = bytes;
    expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
    FUZZ_REQUIRE(joined == expected);

    // A stream at its end, or one never opened, still ends the call at once.
    FUZZ_REQUIRE(NStringTool::ReadLine(stream, &line) == 1 && line.empty() && stream.fail());
    std::ifstream closed;
    line = "x";
    FUZZ_REQUIRE(NStringTool::ReadLine(closed, &line) == 1 && line.empty() && closed.fail());
    return 0;
}
