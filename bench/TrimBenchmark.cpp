// Trimming beside Abseil, measured in pairs (Pair.h), on 256 Ki strings of
// about 64 bytes with up to 8 blanks at either end (about 20 MiB), and on
// 256 Ki short strings of about 15 bytes with up to 3 (Inputs.h). Only
// spaces and tabs stand at the ends, so both sides give the same strings
// although Abseil also strips CR, LF, VT and FF.
//
// The long strings live on the heap: copied into Trim, each costs an
// allocation, as Abseil's result does, and the two allocations hide most of
// the rest. Moved in, Trim cuts the moved buffer and allocates nothing. The
// short strings fit in a string's inline buffer: nothing is allocated on
// either side, so the fixed cost of a call shows.
#include "Inputs.h"
#include "NStringTool.h"
#include "Pair.h"
#include "TextRanges.h"

#include <absl/strings/ascii.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using Bench::Seconds;
using List = std::vector<std::string>;

// The strings begin and end with a letter and hold only letters and blanks,
// so keeping the span of letters is stripping the blanks.
constexpr const char* kBlanks = " \t";
constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyz";

const List& Strings()
{
    return Bench::PaddedStrings(256 * 1024, 64);
}

const List& ShortStrings()
{
    return Bench::ShortPaddedStrings(256 * 1024);
}

// Each string of the caller's list turned into a new string without its
// blanks; the caller's strings stay as they are.
template <typename TrimOne>
double EachCopied(TrimOne trimOne, const List& strings = Strings())
{
    return Seconds([&] {
        for (const std::string& s : strings) {
            std::string trimmed = trimOne(s);
            benchmark::DoNotOptimize(trimmed.data());
        }
    });
}

// Each string of a copy of the list (made untimed) handed to trimOne as an
// rvalue, turned into a new string: Trim takes it over, Abseil reads it.
template <typename TrimOne>
double EachMovedIn(TrimOne trimOne, const List& strings)
{
    List list = strings;
    return Seconds([&] {
        for (std::string& s : list) {
            std::string trimmed = trimOne(std::move(s));
            benchmark::DoNotOptimize(trimmed.data());
        }
    });
}

// A copy of the list (made untimed) trimmed in place.
template <typename TrimList>
double ListInPlace(TrimList trimList)
{
    List list = Strings();
    return Seconds([&] {
        trimList(list);
        benchmark::DoNotOptimize(list.data());
    });
}

std::string AbslCopy(const std::string& s)
{
    return std::string(absl::StripAsciiWhitespace(s));
}

void AbslInPlace(List& list)
{
    for (std::string& s : list)
        absl::StripAsciiWhitespace(&s);
}

void TrimVsAbsl(benchmark::State& state)
{
    Bench::MeasurePair(
        state, [] { return EachCopied([](const std::string& s) { return NStringTool::Trim(s, kBlanks); }); },
        [] { return EachCopied(AbslCopy); });
}

std::string TrimMoved(std::string&& s)
{
    return NStringTool::Trim(std::move(s), kBlanks);
}

// Abseil's side of a moved-in pair: the same strings, read where they are.
std::string AbslOfMoved(std::string&& s)
{
    return AbslCopy(s);
}

void TrimMovedVsAbsl(benchmark::State& state)
{
    Bench::MeasurePair(
        state, [] { return EachMovedIn(TrimMoved, Strings()); }, [] { return EachMovedIn(AbslOfMoved, Strings()); });
}

void TrimShortVsAbsl(benchmark::State& state)
{
    Bench::MeasurePair(
        state, [] { return EachMovedIn(TrimMoved, ShortStrings()); },
        [] { return EachMovedIn(AbslOfMoved, ShortStrings()); });
}

void TrimShortCopiedVsAbsl(benchmark::State& state)
{
    Bench::MeasurePair(
        state,
        [] { return EachCopied([](const std::string& s) { return NStringTool::Trim(s, kBlanks); }, ShortStrings()); },
        [] { return EachCopied(AbslCopy, ShortStrings()); });
}

void TrimValidVsAbsl(benchmark::State& state)
{
    Bench::MeasurePair(
        state, [] { return EachCopied([](const std::string& s) { return NStringTool::TrimValid(s, kLetters); }); },
        [] { return EachCopied(AbslCopy); });
}

void TrimListVsAbsl(benchmark::State& state)
{
    Bench::MeasurePair(
        state, [] { return ListInPlace([](List& list) { NStringTool::Trim(list, kBlanks); }); },
        [] { return ListInPlace(AbslInPlace); });
}

void TrimValidListVsAbsl(benchmark::State& state)
{
    Bench::MeasurePair(
        state, [] { return ListInPlace([](List& list) { NStringTool::TrimValid(list, kLetters); }); },
        [] { return ListInPlace(AbslInPlace); });
}

void RemoveBlanksVsAbsl(benchmark::State& state)
{
    Bench::MeasurePair(
        state, [] { return EachCopied([](const std::string& s) { return NStringTool::RemoveBlanks(s); }); },
        [] { return EachCopied(AbslCopy); });
}

// The ranges against Abseil's view: nothing copied on either side.
template <typename Strings>
void TrimRangeVsAbslView(benchmark::State& state, Strings strings)
{
    const List& list = strings();
    Bench::MeasurePair(
        state,
        [&] {
            return Seconds([&] {
                for (const std::string& s : list) {
                    const NStringTool::Ranges::Range kept = NStringTool::Ranges::TrimRange(s.data(), s.size(), kBlanks);
                    benchmark::DoNotOptimize(kept);
                }
            });
        },
        [&] {
            return Seconds([&] {
                for (const std::string& s : list) {
                    const absl::string_view kept = absl::StripAsciiWhitespace(s);
                    benchmark::DoNotOptimize(kept);
                }
            });
        });
}

void TrimRangeVsAbsl(benchmark::State& state)
{
    TrimRangeVsAbslView(state, Strings);
}

void TrimRangeShortVsAbsl(benchmark::State& state)
{
    TrimRangeVsAbslView(state, ShortStrings);
}

void TrimPairs(benchmark::internal::Benchmark* b)
{
    Bench::PairRuns(b, 10);
}

BENCHMARK(TrimVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimMovedVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimShortVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimShortCopiedVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimValidVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimListVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimValidListVsAbsl)->Apply(TrimPairs);
BENCHMARK(RemoveBlanksVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimRangeVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimRangeShortVsAbsl)->Apply(TrimPairs);

}  // namespace
