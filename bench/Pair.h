// Comparisons measured in pairs: our side and a peer's side run in the same
// repetition, in turns, so that a machine shared with other work slows both
// alike and each repetition gives one ratio.
#pragma once

#include "Inputs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace Bench {

// The seconds that one call of `body` takes; nothing else is timed.
template <typename Body>
double Seconds(Body body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs both sides once per iteration: ours first in even iterations, the
// peer first in odd ones, each after ReleaseFreeMemory. Each side returns the
// seconds it measured (with Seconds), so that it can prepare its input, such
// as a copy of the text to move in, untimed.
// Counters of the repetition: ratio = the peer's time / our time (above 1:
// ours is faster), and both sides' mean time per call in ms. scripts/bench.sh
// takes the median of the ratios from Google Benchmark's aggregates.
template <typename Ours, typename Peer>
void MeasurePair(benchmark::State& state, Ours ours, Peer peer)
{
    double oursTotal = 0;
    double peerTotal = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        double oursTime = 0;
        double peerTime = 0;
        ReleaseFreeMemory();
        if (calls % 2 == 0) {
            oursTime = ours();
            ReleaseFreeMemory();
            peerTime = peer();
        } else {
            peerTime = peer();
            ReleaseFreeMemory();
            oursTime = ours();
        }
        ++calls;
        oursTotal += oursTime;
        peerTotal += peerTime;
        state.SetIterationTime(oursTime + peerTime);
    }
    state.counters["ratio"] = peerTotal / oursTotal;
    state.counters["ours_ms"] = 1e3 * oursTotal / static_cast<double>(calls);
    state.counters["peer_ms"] = 1e3 * peerTotal / static_cast<double>(calls);
}

// A pair runs a fixed, even number of iterations (both orders equally often)
// and reports manual time in ms.
inline void PairRuns(benchmark::internal::Benchmark* b, int iterations)
{
    b->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
}

}  // namespace Bench
