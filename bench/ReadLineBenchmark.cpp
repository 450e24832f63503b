// Line reading beside std::getline followed by CR removal and beside a loop of
// one get() per character, measured in pairs (Pair.h). Every side opens the
// same 16 MiB file of CR LF lines (in the page cache after the first read)
// and reads it to its end into one reused string.
#include "Inputs.h"
#include "NStringTool.h"
#include "Pair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

template <typename ReadAll>
double ReadFile(const std::string& path, ReadAll readAll)
{
    return Bench::Seconds([&] {
        std::ifstream stream(path, std::ios::binary);
        if (!stream.is_open())
            throw std::runtime_error("cannot open " + path);
        std::size_t bytes = 0;
        readAll(stream, bytes);
        benchmark::DoNotOptimize(bytes);
    });
}

void Tool(std::ifstream& stream, std::size_t& bytes)
{
    std::string line;
    for (;;) {
        NStringTool::ReadLine(stream, &line);
        if (!stream.good())  // the end (eof and fail), or a read error
            break;
        bytes += line.size();
    }
}

void Getline(std::ifstream& stream, std::size_t& bytes)
{
    std::string line;
    while (std::getline(stream, line)) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (stream.eof())
            break;
        bytes += line.size();
    }
}

// The line reader written the plain way: one unformatted get() per
// character, a CR dropped, a LF ending the line.
void GetLoop(std::ifstream& stream, std::size_t& bytes)
{
    std::string line;
    for (;;) {
        line.clear();
        char c;
        while (stream.get(c) && c != '\n')
            if (c != '\r')
                line.push_back(c);
        if (!stream.good())
            break;
        bytes += line.size();
    }
}

const std::string& File(const benchmark::State& state)
{
    return Bench::CrLfFile(16 * Bench::kMiB, static_cast<std::size_t>(state.range(0)));
}

void ReadLineVsGetline(benchmark::State& state)
{
    const std::string& path = File(state);
    Bench::MeasurePair(state, [&] { return ReadFile(path, Tool); }, [&] { return ReadFile(path, Getline); });
}

void ReadLineVsGetLoop(benchmark::State& state)
{
    const std::string& path = File(state);
    Bench::MeasurePair(state, [&] { return ReadFile(path, Tool); }, [&] { return ReadFile(path, GetLoop); });
}

void LinePairs(benchmark::internal::Benchmark* b)
{
    b->ArgName("line")->Arg(40)->Arg(400);
    Bench::PairRuns(b, 2);
}

BENCHMARK(ReadLineVsGetline)->Apply(LinePairs);
BENCHMARK(ReadLineVsGetLoop)->Apply(LinePairs);

}  // namespace
