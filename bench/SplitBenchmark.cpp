// Field splitting beside its peers, measured in pairs (Pair.h). Every side
// gets the same text and builds a fresh list of its own (nothing reserved
// ahead); the list's growth and release are timed on every side.
#include "Inputs.h"
#include "NStringTool.h"
#include "Pair.h"
#include "TextRanges.h"

#include <absl/strings/str_split.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bench::kMiB;
using Bench::Seconds;
using List = std::vector<std::string>;

// 64 MiB of comma-separated fields of about range(0) bytes.
const std::string& Fields(const benchmark::State& state)
{
    return Bench::FieldText(64 * kMiB, static_cast<std::size_t>(state.range(0)), ',');
}

// The plain form with the text moved in: the copy to move is made untimed,
// its release at the end of the call is timed.
double PlainMovedIn(const std::string& text, char separator)
{
    std::string copy = text;
    return Seconds([&] {
        List list;
        NStringTool::Split(std::move(copy), &list, separator);
        benchmark::DoNotOptimize(list.data());
    });
}

// The plain form called with the caller's string: the by-value parameter's
// copy is part of the call.
double PlainCopied(const std::string& text, char separator)
{
    return Seconds([&] {
        List list;
        NStringTool::Split(text, &list, separator);
        benchmark::DoNotOptimize(list.data());
    });
}

// The loop a user would write: memchr to the next separator, each piece
// emplaced into the list, the text read in place.
double MemchrLoop(const std::string& text, char separator)
{
    return Seconds([&] {
        List list;
        const char* data = text.data();
        const char* const end = data + text.size();
        while (const void* hit = std::memchr(data, separator, static_cast<std::size_t>(end - data))) {
            const char* at = static_cast<const char*>(hit);
            list.emplace_back(data, static_cast<std::size_t>(at - data));
            data = at + 1;
        }
        list.emplace_back(data, static_cast<std::size_t>(end - data));
        benchmark::DoNotOptimize(list.data());
    });
}

// The same loop over a text that it was handed by value, moved in, and
// releases at its end, as the plain form does: the same interface, so the
// pair shows the difference in the splitting alone.
double MemchrLoopMovedIn(const std::string& text, char separator)
{
    std::string copy = text;
    return Seconds([&] {
        const std::string owned = std::move(copy);
        List list;
        const char* data = owned.data();
        const char* const end = data + owned.size();
        while (const void* hit = std::memchr(data, separator, static_cast<std::size_t>(end - data))) {
            const char* at = static_cast<const char*>(hit);
            list.emplace_back(data, static_cast<std::size_t>(at - data));
            data = at + 1;
        }
        list.emplace_back(data, static_cast<std::size_t>(end - data));
        benchmark::DoNotOptimize(list.data());
    });
}

double Absl(const std::string& text, char separator)
{
    return Seconds([&] {
        List list = absl::StrSplit(text, separator);
        benchmark::DoNotOptimize(list.data());
    });
}

void SplitVsLoop(benchmark::State& state)
{
    const std::string& text = Fields(state);
    Bench::MeasurePair(state, [&] { return PlainMovedIn(text, ','); }, [&] { return MemchrLoop(text, ','); });
}

void SplitVsLoopMovedIn(benchmark::State& state)
{
    const std::string& text = Fields(state);
    Bench::MeasurePair(state, [&] { return PlainMovedIn(text, ','); }, [&] { return MemchrLoopMovedIn(text, ','); });
}

void SplitVsAbsl(benchmark::State& state)
{
    const std::string& text = Fields(state);
    Bench::MeasurePair(state, [&] { return PlainMovedIn(text, ','); }, [&] { return Absl(text, ','); });
}

void SplitCopiedVsAbsl(benchmark::State& state)
{
    const std::string& text = Fields(state);
    Bench::MeasurePair(state, [&] { return PlainCopied(text, ','); }, [&] { return Absl(text, ','); });
}

// Not a goal: how far the loop itself, which the plain form cannot beat by
// much, stands from Abseil.
void LoopVsAbsl(benchmark::State& state)
{
    const std::string& text = Fields(state);
    Bench::MeasurePair(state, [&] { return MemchrLoop(text, ','); }, [&] { return Absl(text, ','); });
}

// The quote-aware form against the plain one on the same text, both with the
// text moved in: blanks between fields, a fifth of the fields quoted with a
// blank inside. The plain form cuts the quoted fields too, so it appends a
// little more pieces.
void QuotedVsPlain(benchmark::State& state)
{
    const std::string& text = Bench::QuotedFieldText(64 * kMiB, static_cast<std::size_t>(state.range(0)));
    Bench::MeasurePair(
        state,
        [&] {
            std::string copy = text;
            return Seconds([&] {
                List list;
                NStringTool::Split(std::move(copy), &list, ' ', '"');
                benchmark::DoNotOptimize(list.data());
            });
        },
        [&] { return PlainMovedIn(text, ' '); });
}

// One line's pieces appended 10,000 times to a list that holds a million
// entries ("ours") and to an empty one ("peer"); each append first cuts the
// list back to its size. The ratio is the cost of an append to the long list
// over one to the empty list.
template <bool kQuoted>
void AppendLongVsEmpty(benchmark::State& state)
{
    const std::string& line = Bench::QuotedLine(12);
    auto appends = [&](std::size_t held) {
        List list(held, std::string("held entry"));
        auto append = [&] {
            list.resize(held);
            if (kQuoted)
                NStringTool::Split(line, &list, ' ', '"');
            else
                NStringTool::Split(line, &list, ' ');
        };
        append();  // the room the list keeps from then on
        return Seconds([&] {
            for (int i = 0; i < 10000; ++i) {
                append();
                benchmark::DoNotOptimize(list.data());
            }
        });
    };
    Bench::MeasurePair(state, [&] { return appends(0); }, [&] { return appends(1000000); });
}

// The plain form at growing sizes, fields of about 64 bytes, text moved in:
// the cost per byte should stay flat once the data is far larger than the
// caches.
void SplitScaling(benchmark::State& state)
{
    const std::string& text = Bench::FieldText(static_cast<std::size_t>(state.range(0)) * kMiB, 64, ',');
    double total = 0;
    for (auto _ : state) {
        Bench::ReleaseFreeMemory();
        const double seconds = PlainMovedIn(text, ',');
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ns_per_byte"] = 1e9 * total / static_cast<double>(state.iterations() * text.size());
}

// The same sizes for the memchr + emplace_back loop over a text moved in: how
// the cost per byte of the splitting's own work (the pieces' heap strings,
// the list) grows, whatever the form.
void LoopScaling(benchmark::State& state)
{
    const std::string& text = Bench::FieldText(static_cast<std::size_t>(state.range(0)) * kMiB, 64, ',');
    double total = 0;
    for (auto _ : state) {
        Bench::ReleaseFreeMemory();
        const double seconds = MemchrLoopMovedIn(text, ',');
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ns_per_byte"] = 1e9 * total / static_cast<double>(state.iterations() * text.size());
}

// The ranges (TextRanges.h) against Abseil's views: no piece copied on
// either side, each piece's place appended to a vector.
void RangesVsAbslViews(benchmark::State& state)
{
    const std::string& text = Fields(state);
    Bench::MeasurePair(
        state,
        [&] {
            return Seconds([&] {
                std::vector<NStringTool::Ranges::Range> pieces;
                NStringTool::Ranges::ForEachPiece(text.data(), text.size(), ',', [&](NStringTool::Ranges::Range r) {
                    pieces.push_back(r);
                    return true;
                });
                benchmark::DoNotOptimize(pieces.data());
            });
        },
        [&] {
            return Seconds([&] {
                std::vector<absl::string_view> pieces = absl::StrSplit(text, ',');
                benchmark::DoNotOptimize(pieces.data());
            });
        });
}

// The quote-aware walk against the plain walk on the quoted text, counting
// the pieces only: the walks' own cost.
void QuotedRangesVsPlainRanges(benchmark::State& state)
{
    const std::string& text = Bench::QuotedFieldText(64 * kMiB, static_cast<std::size_t>(state.range(0)));
    auto walk = [&](auto run) {
        return Seconds([&] {
            std::size_t pieces = 0;
            run([&](NStringTool::Ranges::Range) { return ++pieces != 0; });
            benchmark::DoNotOptimize(pieces);
        });
    };
    Bench::MeasurePair(
        state,
        [&] {
            return walk([&](auto sink) { NStringTool::Ranges::ForEachQuotedPiece(text.data(), text.size(), ' ', '"', sink); });
        },
        [&] { return walk([&](auto sink) { NStringTool::Ranges::ForEachPiece(text.data(), text.size(), ' ', sink); }); });
}

void FieldPairs(benchmark::internal::Benchmark* b)
{
    b->ArgName("field")->Arg(8)->Arg(64)->Arg(1024);
    Bench::PairRuns(b, 2);
}

BENCHMARK(SplitVsLoop)->Apply(FieldPairs);
BENCHMARK(SplitVsLoopMovedIn)->Apply(FieldPairs);
BENCHMARK(SplitVsAbsl)->Apply(FieldPairs);
BENCHMARK(SplitCopiedVsAbsl)->Apply(FieldPairs);
BENCHMARK(LoopVsAbsl)->Apply(FieldPairs);
BENCHMARK(QuotedVsPlain)->Apply(FieldPairs);
BENCHMARK(RangesVsAbslViews)->Apply(FieldPairs);
BENCHMARK(QuotedRangesVsPlainRanges)->Apply(FieldPairs);
BENCHMARK(AppendLongVsEmpty<false>)->Name("AppendLongVsEmptyPlain")->Apply([](auto* b) { Bench::PairRuns(b, 4); });
BENCHMARK(AppendLongVsEmpty<true>)->Name("AppendLongVsEmptyQuoted")->Apply([](auto* b) { Bench::PairRuns(b, 4); });
BENCHMARK(SplitScaling)->ArgName("MiB")->Arg(16)->Arg(64)->Arg(256)->Apply([](auto* b) { Bench::PairRuns(b, 2); });
BENCHMARK(LoopScaling)->ArgName("MiB")->Arg(16)->Arg(64)->Arg(256)->Apply([](auto* b) { Bench::PairRuns(b, 2); });

}  // namespace
