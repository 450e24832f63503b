#!/usr/bin/env bash
# Builds the string tool benchmarks at the optimisation levels users build
# with (presets bench: GCC -O3, bench-o2: GCC -O2, bench-clang-o2: Clang 14
# -O2), runs them and prints one table: a column per build, each goal marked
# ok or SHORT in each column.
#   scripts/bench.sh [repetitions] [runs]      (defaults 7 and 1)
# Every comparison is a pair (bench/Pair.h): both sides run in the same
# repetition, in turns, and the repetition gives the ratio of their times.
# The repetitions of all pairs run interleaved in random order; each figure is
# the median of the repetitions' ratios as Google Benchmark's own aggregate
# reports it. With runs > 1 the whole set runs again (the builds in turn), the
# table shows the last run's figures and, in brackets, the lowest and highest
# figure of all runs.
# BENCH_CPUS="3 5 7" pins the builds to those CPUs (taskset) and runs them at
# the same time, one build per CPU; unset, the builds run one after another,
# unpinned. The JSON of each run stays in build/<preset>/bench-<run>.json, the
# table (Markdown) in build/bench/bench-table.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
repetitions=${1:-7}
runs=${2:-1}
presets=(bench-o2 bench bench-clang-o2)
read -r -a cpus <<<"${BENCH_CPUS:-}"

scripts/install-deps.sh
for p in "${presets[@]}"; do
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" --target NStringToolBenchmark
done

# The benchmark command of one build: sets `command`.
command_for() {  # preset [cpu]
  command=()
  if [ -n "${2:-}" ]; then command=(taskset -c "$2"); fi
  command+=("build/$1/bench/NStringToolBenchmark"
    --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=json)
}

# Runs at the same time stop together: when one fails, or the script is
# interrupted, the others are ended.
pids=()
stop_runs() {
  if [ "${#pids[@]}" -gt 0 ]; then kill "${pids[@]}" 2>/dev/null || true; fi
}
trap stop_runs EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "running the benchmarks: ${#presets[@]} builds, $repetitions repetitions, $runs run(s) ..." >&2
start=$(date +%s)
for run in $(seq 1 "$runs"); do
  if [ "${#cpus[@]}" -ge "${#presets[@]}" ]; then
    pids=()
    for i in "${!presets[@]}"; do
      command_for "${presets[$i]}" "${cpus[$i]}"
      "${command[@]}" >"build/${presets[$i]}/bench-$run.json" &
      pids+=($!)
    done
    # In the order they end: a failure ends the script (and the others) at once.
    while [ "${#pids[@]}" -gt 0 ]; do
      status=0
      wait -n -p ended "${pids[@]}" || status=$?
      left=()
      for pid in "${pids[@]}"; do [ "$pid" = "$ended" ] || left+=("$pid"); done
      pids=("${left[@]}")
      if [ "$status" -ne 0 ]; then
        echo "a benchmark run failed (exit status $status); the others are stopped" >&2
        exit "$status"
      fi
    done
  else
    for p in "${presets[@]}"; do
      command_for "$p"
      "${command[@]}" >"build/$p/bench-$run.json"
    done
  fi
  echo "run $run of $runs done after $(( $(date +%s) - start )) s" >&2
done

python3 - "$runs" "$repetitions" "$(date -u '+%Y-%m-%d %H:%M UTC')" "${presets[@]}" <<'PY'
import json, sys

runs, repetitions, when = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
presets = sys.argv[4:]
titles = {"bench-o2": "GCC 12 -O2", "bench": "GCC 12 -O3", "bench-clang-o2": "Clang 14 -O2"}

def medians(path):
    """Google Benchmark's median aggregate of every benchmark, by its name
    without the iterations and manual_time parts."""
    out = {}
    entries = json.load(open(path))["benchmarks"]
    single = not any(b.get("run_type") == "aggregate" for b in entries)  # one repetition: no aggregates
    for b in entries:
        if single or b.get("aggregate_name") == "median":
            name = "/".join(p for p in b["run_name"].split("/")
                            if not p.startswith("iterations:") and p not in ("manual_time", "real_time"))
            out[name] = b
    return out

figures = {p: [medians(f"build/{p}/bench-{r}.json") for r in range(1, runs + 1)] for p in presets}

# (label, function of one run's medians, goal, "min" or "max"); goal None: shown, not judged.
rows = []
def ratio(name):
    return lambda m: m[name]["ratio"]
for f in (8, 64, 1024):
    rows.append((f"Split plain, text moved in / memchr + emplace_back loop on the caller's text, fields {f} B", ratio(f"SplitVsLoop/field:{f}"), 0.95, "min"))
for f in (8, 64, 1024):
    rows.append((f"Split plain, text moved in / the same loop over a text moved in, fields {f} B", ratio(f"SplitVsLoopMovedIn/field:{f}"), None, None))
for f in (8, 64, 1024):
    rows.append((f"Split plain, text moved in / absl::StrSplit, fields {f} B", ratio(f"SplitVsAbsl/field:{f}"), 1.2, "min"))
for f in (8, 64, 1024):
    rows.append((f"Split plain, caller's text copied / absl::StrSplit, fields {f} B", ratio(f"SplitCopiedVsAbsl/field:{f}"), None, None))
for f in (8, 64, 1024):
    rows.append((f"memchr + emplace_back loop / absl::StrSplit, fields {f} B", ratio(f"LoopVsAbsl/field:{f}"), None, None))
for f in (8, 64, 1024):
    rows.append((f"Split quote-aware / plain, text moved in, fields {f} B", ratio(f"QuotedVsPlain/field:{f}"), 0.9 if f == 64 else None, "min"))
for f in (8, 64, 1024):
    rows.append((f"Ranges: ForEachPiece into ranges / absl::StrSplit into views, fields {f} B", ratio(f"RangesVsAbslViews/field:{f}"), None, None))
for f in (8, 64, 1024):
    rows.append((f"Ranges: quote-aware walk / plain walk, fields {f} B", ratio(f"QuotedRangesVsPlainRanges/field:{f}"), None, None))
rows.append(("Append to 1,000,000 entries / to empty, quote-aware form", ratio("AppendLongVsEmptyQuoted"), 1.2, "max"))
rows.append(("Append to 1,000,000 entries / to empty, plain form", ratio("AppendLongVsEmptyPlain"), None, None))
for mib in (16, 64, 256):
    rows.append((f"Split plain cost per byte (ns), {mib} MiB, fields 64 B", lambda m, mib=mib: m[f"SplitScaling/MiB:{mib}"]["ns_per_byte"], None, None))
def spread(m):
    costs = [m[f"SplitScaling/MiB:{mib}"]["ns_per_byte"] for mib in (16, 64, 256)]
    return max(costs) / min(costs)
rows.append(("Split plain cost per byte, highest / lowest of 16, 64, 256 MiB", spread, 1.2, "max"))
for mib in (16, 64, 256):
    rows.append((f"memchr + emplace_back loop, text moved in, cost per byte (ns), {mib} MiB", lambda m, mib=mib: m[f"LoopScaling/MiB:{mib}"]["ns_per_byte"], None, None))
rows.append(("Trim / absl::StripAsciiWhitespace, blanks", ratio("TrimVsAbsl"), 1.0, "min"))
rows.append(("Trim, string moved in / absl::StripAsciiWhitespace, 64 B", ratio("TrimMovedVsAbsl"), None, None))
rows.append(("Trim, short string moved in / absl::StripAsciiWhitespace, about 15 B", ratio("TrimShortVsAbsl"), 1.0, "min"))
rows.append(("Trim, short string copied / absl::StripAsciiWhitespace, about 15 B", ratio("TrimShortCopiedVsAbsl"), None, None))
rows.append(("TrimValid (letters wanted) / absl::StripAsciiWhitespace", ratio("TrimValidVsAbsl"), 1.0, "min"))
rows.append(("Trim, list form in place / absl::StripAsciiWhitespace in place", ratio("TrimListVsAbsl"), 1.0, "min"))
rows.append(("TrimValid, list form in place / absl::StripAsciiWhitespace in place", ratio("TrimValidListVsAbsl"), 1.0, "min"))
rows.append(("RemoveBlanks / absl::StripAsciiWhitespace", ratio("RemoveBlanksVsAbsl"), None, None))
rows.append(("Ranges: TrimRange / absl::StripAsciiWhitespace view, 64 B", ratio("TrimRangeVsAbsl"), None, None))
rows.append(("Ranges: TrimRange / absl::StripAsciiWhitespace view, about 15 B", ratio("TrimRangeShortVsAbsl"), None, None))
for l in (40, 400):
    rows.append((f"ReadLine / getline + CR removal, lines {l} B", ratio(f"ReadLineVsGetline/line:{l}"), 1.2 if l == 40 else None, "min"))
for l in (40, 400):
    rows.append((f"ReadLine / get() loop, lines {l} B", ratio(f"ReadLineVsGetLoop/line:{l}"), 7, "min"))

lines = [f"bench.sh, {when}: {repetitions} repetitions per pair, {runs} run(s)"
         + ("; in brackets the lowest and highest figure of all runs" if runs > 1 else ""), "",
         "| Ratio (above 1: ours faster, unless the goal is <=) | Goal | " + " | ".join(titles.get(p, p) for p in presets) + " |",
         "|---|---|" + "---:|" * len(presets)]
for label, value, goal, kind in rows:
    cells = []
    for p in presets:
        values = [value(m) for m in figures[p]]
        v = values[-1]
        cell = f"{v:.2f}"
        if goal is not None:
            ok = v >= goal if kind == "min" else v <= goal
            cell += " ok" if ok else " SHORT"
        if runs > 1:
            cell += f" ({min(values):.2f}–{max(values):.2f})"
        cells.append(cell)
    shown = "" if goal is None else (">= " if kind == "min" else "<= ") + f"{goal}"
    lines.append(f"| {label} | {shown} | " + " | ".join(cells) + " |")

text = "\n".join(lines) + "\n"
open("build/bench/bench-table.md", "w").write(text)
print(text, end="")
PY
