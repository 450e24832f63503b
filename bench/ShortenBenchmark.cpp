// Shortening long text: the cut falls 16 characters (or bytes) before the
// end, so the whole text is walked and nearly all of it copied.
#include "Inputs.h"
#include "NStringTool.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string& LongText()
{
    return Bench::Utf8Text(16 * Bench::kMiB);
}

void ShortenUtf8Long(benchmark::State& state)
{
    const std::string& text = LongText();
    const int limit = static_cast<int>(Bench::Utf8Characters(text) - 16);
    Bench::ReleaseFreeMemory();
    for (auto _ : state) {
        std::string shortened = NStringTool::ShortenUtf8(text, "...", limit);
        benchmark::DoNotOptimize(shortened.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The byte form on the same text: a copy of the kept part and nothing else.
void ShortenBytesLong(benchmark::State& state)
{
    const std::string& text = LongText();
    const int limit = static_cast<int>(text.size() - 16);
    Bench::ReleaseFreeMemory();
    for (auto _ : state) {
        std::string shortened = NStringTool::Shorten(text, "...", limit);
        benchmark::DoNotOptimize(shortened.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(ShortenUtf8Long)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShortenBytesLong)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
