// Field splitting beside its peers. Every side gets the same text and builds
// a fresh list of its own in every iteration (nothing reserved ahead), so the
// list's growth and release are part of every figure.
#include "Inputs.h"
#include "NStringTool.h"

#include <absl/strings/str_split.h>
#include <benchmark/benchmark.h>
#include <boost/algorithm/string/split.hpp>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bench::kMiB;

void Account(benchmark::State& state, const std::string& text, std::size_t pieces)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["pieces"] = static_cast<double>(pieces);
}

// Runs `split(text)`, which builds and returns a fresh list, once per
// iteration; the list is released inside the loop, as in every real use.
template <typename SplitFn>
void MeasureSplit(benchmark::State& state, const std::string& text, SplitFn split)
{
    std::size_t pieces = 0;
    Bench::ReleaseFreeMemory();
    for (auto _ : state) {
        const auto list = split(text);
        benchmark::DoNotOptimize(list.data());
        pieces = list.size();
    }
    Account(state, text, pieces);
}

// 64 MiB of comma-separated fields of about range(0) bytes.
const std::string& Fields(const benchmark::State& state)
{
    return Bench::FieldText(64 * kMiB, static_cast<std::size_t>(state.range(0)), ',');
}

// The scanning limit: memchr from one separator to the next, pieces as views
// into the text, nothing copied.
void SplitScanLimit(benchmark::State& state)
{
    MeasureSplit(state, Fields(state), [](const std::string& text) {
        std::vector<std::string_view> list;
        const char* data = text.data();
        const char* const end = data + text.size();
        while (const void* hit = std::memchr(data, ',', static_cast<std::size_t>(end - data))) {
            const char* at = static_cast<const char*>(hit);
            list.emplace_back(data, static_cast<std::size_t>(at - data));
            data = at + 1;
        }
        list.emplace_back(data, static_cast<std::size_t>(end - data));
        return list;
    });
}

std::vector<std::string> PlainPieces(const std::string& text, char separator)
{
    std::vector<std::string> list;
    NStringTool::Split(text, &list, separator);
    return list;
}

void SplitPlain(benchmark::State& state)
{
    MeasureSplit(state, Fields(state), [](const std::string& text) { return PlainPieces(text, ','); });
}

void SplitAbsl(benchmark::State& state)
{
    MeasureSplit(state, Fields(state), [](const std::string& text) {
        std::vector<std::string> list = absl::StrSplit(text, ',');
        return list;
    });
}

void SplitBoost(benchmark::State& state)
{
    MeasureSplit(state, Fields(state), [](const std::string& text) {
        std::vector<std::string> list;
        boost::algorithm::split(list, text, [](char c) { return c == ','; });
        return list;
    });
}

// What the plain form's by-value text costs before it starts: the copy of the
// text alone, a fresh allocation of 64 MiB that the system maps in anew each
// time. Shown beside the splits, not compared with them.
void SplitTextCopy(benchmark::State& state)
{
    const std::string& text = Bench::FieldText(64 * kMiB, static_cast<std::size_t>(state.range(0)), ',');
    Bench::ReleaseFreeMemory();
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
    }
    Account(state, text, 1);
}

// The quote-aware form and the plain one on the same text: blanks between
// fields, a fifth of the fields quoted with a blank inside. The plain form
// cuts the quoted fields too, so it appends a little more pieces.
void SplitQuotedText(benchmark::State& state)
{
    const std::string& text = Bench::QuotedFieldText(64 * kMiB, static_cast<std::size_t>(state.range(0)));
    MeasureSplit(state, text, [](const std::string& t) {
        std::vector<std::string> list;
        NStringTool::Split(t, &list, ' ', '"');
        return list;
    });
}

void SplitPlainQuotedText(benchmark::State& state)
{
    const std::string& text = Bench::QuotedFieldText(64 * kMiB, static_cast<std::size_t>(state.range(0)));
    MeasureSplit(state, text, [](const std::string& t) { return PlainPieces(t, ' '); });
}

// One line's pieces appended to a list that holds range(0) entries. Each
// iteration first cuts the list back to that size, on both sides alike. One
// append before the loop gives the list the room it keeps from then on, so
// that the figure is the cost of an append, not of one growth of the list
// spread over however many iterations the run happens to make.
template <bool kQuoted>
void SplitAppend(benchmark::State& state)
{
    const std::string& line = Bench::QuotedLine(12);
    const std::size_t held = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> list(held, std::string("held entry"));
    auto append = [&] {
        list.resize(held);
        if (kQuoted)
            NStringTool::Split(line, &list, ' ', '"');
        else
            NStringTool::Split(line, &list, ' ');
    };
    append();
    Bench::ReleaseFreeMemory();
    for (auto _ : state) {
        append();
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
    state.counters["pieces"] = static_cast<double>(list.size() - held);
}

// The plain form at growing sizes, fields of about 64 bytes: the cost per
// byte should stay flat.
void SplitScaling(benchmark::State& state)
{
    const std::string& text = Bench::FieldText(static_cast<std::size_t>(state.range(0)) * kMiB, 64, ',');
    MeasureSplit(state, text, [](const std::string& t) { return PlainPieces(t, ','); });
}

void FieldSizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("field")->Arg(8)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(SplitScanLimit)->Apply(FieldSizes);
BENCHMARK(SplitPlain)->Apply(FieldSizes);
BENCHMARK(SplitAbsl)->Apply(FieldSizes);
BENCHMARK(SplitBoost)->Apply(FieldSizes);
BENCHMARK(SplitTextCopy)->ArgName("field")->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SplitQuotedText)->Apply(FieldSizes);
BENCHMARK(SplitPlainQuotedText)->Apply(FieldSizes);
BENCHMARK(SplitAppend<false>)->Name("SplitAppendPlain")->ArgName("held")->Arg(0)->Arg(1000000);
BENCHMARK(SplitAppend<true>)->Name("SplitAppendQuoted")->ArgName("held")->Arg(0)->Arg(1000000);
BENCHMARK(SplitScaling)->ArgName("MiB")->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
