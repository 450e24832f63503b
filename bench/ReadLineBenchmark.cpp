// Line reading beside std::getline followed by CR removal and beside a loop of
// one get() per character. Every side opens the same file of CR LF lines in
// each iteration and reads it to its end into one reused string.
#include "Inputs.h"
#include "NStringTool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

template <typename ReadAll>
void Run(benchmark::State& state, ReadAll readAll)
{
    const std::string& path = Bench::CrLfFile(64 * Bench::kMiB, static_cast<std::size_t>(state.range(0)));
    std::size_t lines = 0;
    std::size_t bytes = 0;
    Bench::ReleaseFreeMemory();
    for (auto _ : state) {
        std::ifstream stream(path, std::ios::binary);
        lines = 0;
        bytes = 0;
        readAll(stream, lines, bytes);
    }
    std::ifstream size(path, std::ios::binary | std::ios::ate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size.tellg()));
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["kept"] = static_cast<double>(bytes);
}

void ReadLineTool(benchmark::State& state)
{
    Run(state, [](std::ifstream& stream, std::size_t& lines, std::size_t& bytes) {
        std::string line;
        for (;;) {
            NStringTool::ReadLine(stream, &line);
            if (stream.eof())
                break;
            ++lines;
            bytes += line.size();
        }
    });
}

void ReadLineGetline(benchmark::State& state)
{
    Run(state, [](std::ifstream& stream, std::size_t& lines, std::size_t& bytes) {
        std::string line;
        while (std::getline(stream, line)) {
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            if (stream.eof())
                break;
            ++lines;
            bytes += line.size();
        }
    });
}

// The line reader written the plain way: one unformatted get() per
// character, a CR dropped, a LF ending the line.
void ReadLineGetLoop(benchmark::State& state)
{
    Run(state, [](std::ifstream& stream, std::size_t& lines, std::size_t& bytes) {
        std::string line;
        for (;;) {
            line.clear();
            char c;
            while (stream.get(c) && c != '\n')
                if (c != '\r')
                    line.push_back(c);
            if (stream.eof())
                break;
            ++lines;
            bytes += line.size();
        }
    });
}

void LineSizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("line")->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(ReadLineTool)->Apply(LineSizes);
BENCHMARK(ReadLineGetline)->Apply(LineSizes);
BENCHMARK(ReadLineGetLoop)->Apply(LineSizes);

}  // namespace
