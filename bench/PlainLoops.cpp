// A second opinion on two figures of NStringToolBenchmark, with nothing of
// its machinery: no Google Benchmark, no Pair.h, no Inputs.cpp. Plain loops
// timed with steady_clock, the best of N rounds per side, the sides in turns.
//   PlainLoops [rounds] [varied] timings (default 9 rounds); with "varied",
//                                lines of 21 to 59 bytes (40 on average)
//   PlainLoops once SIDE         one pass of one side, for an instruction
//                                counter; SIDE is trim, absl, none (the
//                                setup alone), readline, getline or open
//                                (the file opened, nothing read)
// Trim: 16 Ki strings of 13 to 17 bytes, 0 to 3 blanks or tabs at either end,
// each moved into Trim(text, " \t"), against absl::StripAsciiWhitespace into
// a std::string; a copy of the strings is made, untimed, before each pass.
// ReadLine: a 16 MiB file of 40-byte lines ended by CR LF, read through an
// std::ifstream, against std::getline with the CR removed.
#include "NStringTool.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

volatile std::size_t g_sink;
using Clock = std::chrono::steady_clock;

std::vector<std::string> ShortStrings(std::size_t count)
{
    std::mt19937_64 random(12345);
    std::vector<std::string> strings(count);
    for (std::string& s : strings) {
        const int lead = static_cast<int>(random() % 4);
        const int trail = static_cast<int>(random() % 4);
        const int middle = 15 - lead - trail + static_cast<int>(random() % 5) - 2;
        for (int i = 0; i < lead; ++i)
            s.push_back(random() % 2 ? ' ' : '\t');
        for (int i = 0; i < middle; ++i) {
            const bool edge = i == 0 || i == middle - 1;
            s.push_back(!edge && random() % 6 == 0 ? ' ' : static_cast<char>('a' + random() % 26));
        }
        for (int i = 0; i < trail; ++i)
            s.push_back(random() % 2 ? ' ' : '\t');
    }
    return strings;
}

std::size_t TrimAll(std::vector<std::string>& strings, bool ours)
{
    std::size_t total = 0;
    if (ours) {
        for (std::string& s : strings) {
            const std::string t = NStringTool::Trim(std::move(s), " \t");
            total += t.size();
        }
    } else {
        for (const std::string& s : strings) {
            const std::string t(absl::StripAsciiWhitespace(s));
            total += t.size();
        }
    }
    return total;
}

std::string LinesFile(bool varied = false)
{
    const char* folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/PlainLoops-lines.txt";
    std::mt19937_64 random(777);
    std::string text;
    while (text.size() < (std::size_t{16} << 20)) {
        const int letters = varied ? 19 + static_cast<int>(random() % 39) : 38;
        for (int i = 0; i < letters; ++i)
            text.push_back(static_cast<char>('a' + random() % 26));
        text += "\r\n";
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::size_t ReadAll(const std::string& path, bool ours, bool read = true)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t total = 0;
    if (!read)
        return 0;
    if (ours) {
        for (;;) {
            NStringTool::ReadLine(in, &line);
            if (!in.good())
                break;
            total += line.size();
        }
    } else {
        while (std::getline(in, line)) {
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            total += line.size();
        }
    }
    return total;
}

template <typename Pass>
double Seconds(Pass pass)
{
    const auto start = Clock::now();
    g_sink = pass();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int Once(const std::string& side)
{
    if (side == "trim" || side == "absl" || side == "none") {
        std::vector<std::string> strings = ShortStrings(std::size_t{1} << 16);
        if (side != "none")
            g_sink = TrimAll(strings, side == "trim");
        return 0;
    }
    const std::string path = LinesFile();
    g_sink = ReadAll(path, side == "readline", side != "open");
    std::remove(path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "once")
        return Once(argv[2]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const bool varied = argc > 2 && std::string(argv[2]) == "varied";

    const std::vector<std::string> strings = ShortStrings(std::size_t{1} << 14);
    constexpr int kPasses = 64;
    double best[2] = {1e9, 1e9};  // ours, Abseil's
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (turn + round) % 2;
            double seconds = 0;
            for (int pass = 0; pass < kPasses; ++pass) {
                std::vector<std::string> copy = strings;
                seconds += Seconds([&] { return TrimAll(copy, side == 0); });
            }
            best[side] = std::min(best[side], seconds / kPasses);
        }
    }
    const double perString = 1e9 / static_cast<double>(strings.size());
    std::printf("Trim, short string moved in: %.1f ns, absl::StripAsciiWhitespace: %.1f ns, ratio %.2f\n",
                best[0] * perString, best[1] * perString, best[1] / best[0]);

    const std::string path = LinesFile(varied);
    double bestRead[2] = {1e9, 1e9};  // ours, getline
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (turn + round) % 2;
            bestRead[side] = std::min(bestRead[side], Seconds([&] { return ReadAll(path, side == 0); }));
        }
    }
    std::remove(path.c_str());
    std::printf("ReadLine, %s CR LF lines: %.1f ms, getline + CR removal: %.1f ms, ratio %.2f\n",
                varied ? "21 to 59-byte" : "40-byte", bestRead[0] * 1e3, bestRead[1] * 1e3, bestRead[1] / bestRead[0]);
    return 0;
}
