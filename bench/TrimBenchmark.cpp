// Trimming beside Abseil, measured in pairs (Pair.h), on 256 Ki strings of
// about 64 bytes with up to 8 blanks at either end (about 20 MiB). Only
// spaces and tabs stand at the ends, so both sides give the same strings
// although Abseil also strips CR, LF, VT and FF.
#include "Inputs.h"
#include "NStringTool.h"
#include "Pair.h"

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

// Each string of the caller's list turned into a new string without its
// blanks; the caller's strings stay as they are.
template <typename TrimOne>
double EachCopied(TrimOne trimOne)
{
    const List& strings = Strings();
    return Seconds([&] {
        for (const std::string& s : strings) {
            std::string trimmed = trimOne(s);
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

void TrimPairs(benchmark::internal::Benchmark* b)
{
    Bench::PairRuns(b, 10);
}

BENCHMARK(TrimVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimValidVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimListVsAbsl)->Apply(TrimPairs);
BENCHMARK(TrimValidListVsAbsl)->Apply(TrimPairs);
BENCHMARK(RemoveBlanksVsAbsl)->Apply(TrimPairs);

}  // namespace
