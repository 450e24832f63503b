// Trimming beside Abseil and Boost: every side turns each string of the same
// list into a new std::string without the blanks at its ends.
#include "Inputs.h"
#include "NStringTool.h"

#include <absl/strings/ascii.h>
#include <absl/strings/strip.h>
#include <benchmark/benchmark.h>
#include <boost/algorithm/string/trim.hpp>

#include <string>
#include <vector>

namespace {

// 256 Ki strings of about 64 bytes with up to 8 blanks at either end: about
// 20 MiB. Only spaces and tabs stand at the ends, so all four sides give the
// same strings although Abseil also strips CR, LF, VT and FF.
const std::vector<std::string>& Strings()
{
    return Bench::PaddedStrings(256 * 1024, 64);
}

template <typename TrimOne>
void Run(benchmark::State& state, TrimOne trimOne)
{
    const std::vector<std::string>& strings = Strings();
    std::size_t bytes = 0;
    for (const std::string& s : strings)
        bytes += s.size();
    std::size_t kept = 0;
    Bench::ReleaseFreeMemory();
    for (auto _ : state) {
        kept = 0;
        for (const std::string& s : strings) {
            std::string trimmed = trimOne(s);
            benchmark::DoNotOptimize(trimmed.data());
            kept += trimmed.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["kept"] = static_cast<double>(kept);
}

void TrimSet(benchmark::State& state)
{
    Run(state, [](const std::string& s) { return NStringTool::Trim(s, " \t"); });
}

void TrimRemoveBlanks(benchmark::State& state)
{
    Run(state, [](const std::string& s) { return NStringTool::RemoveBlanks(s); });
}

void TrimAbsl(benchmark::State& state)
{
    Run(state, [](const std::string& s) { return std::string(absl::StripAsciiWhitespace(s)); });
}

void TrimBoost(benchmark::State& state)
{
    Run(state, [](const std::string& s) {
        return boost::algorithm::trim_copy_if(s, [](char c) { return c == ' ' || c == '\t'; });
    });
}

BENCHMARK(TrimSet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TrimRemoveBlanks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TrimAbsl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TrimBoost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
