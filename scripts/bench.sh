#!/usr/bin/env bash
# Builds the string tool benchmarks (preset bench: GCC, Release), runs them and
# prints a table of throughputs and of the ratios that the tools must reach.
#   scripts/bench.sh [repetitions]      (default 9)
# The repetitions of all benchmarks run interleaved in random order, so that
# no side always inherits the allocator state that one particular other left,
# and each figure is the median of the repetitions.
# The raw figures stay in build/bench/bench.json; the table (Markdown) is also
# written to build/bench/bench-table.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
repetitions=${1:-9}

scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench --target NStringToolBenchmark

json=build/bench/bench.json
table=build/bench/bench-table.md
echo "running the benchmarks ($repetitions repetitions, about three minutes) ..." >&2
build/bench/bench/NStringToolBenchmark \
  --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_format=json >"$json"

python3 - "$json" "$table" <<'PY'
import json, sys

runs = json.load(open(sys.argv[1]))
repetitions = {}
for b in runs["benchmarks"]:
    if b.get("run_type") == "aggregate":
        continue
    repetitions.setdefault(b["run_name"].replace("/real_time", ""), []).append(b)
# The median repetition of each benchmark.
median = {name: sorted(rs, key=lambda b: b["real_time"])[len(rs) // 2] for name, rs in repetitions.items()}

def rate(name):  # MB/s, 10^6 bytes
    return median[name]["bytes_per_second"] / 1e6

def ns(name):
    b = median[name]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale

families = ["SplitScanLimit", "SplitPlain", "SplitAbsl", "SplitBoost", "SplitTextCopy", "SplitQuotedText",
            "SplitPlainQuotedText", "SplitAppendPlain", "SplitAppendQuoted", "SplitScaling", "TrimSet",
            "TrimRemoveBlanks", "TrimAbsl", "TrimBoost", "ShortenUtf8Long", "ShortenBytesLong", "ReadLineTool",
            "ReadLineGetline", "ReadLineGetLoop"]

def order(name):
    family, _, arg = name.partition("/")
    rank = families.index(family) if family in families else len(families)
    return (rank, family, int(arg.split(":")[-1]) if arg else 0)

lines = ["| Benchmark | Time | Throughput MB/s |", "|---|---:|---:|"]
for name in sorted(median, key=order):
    t = ns(name)
    shown = f"{t / 1e6:.2f} ms" if t >= 1e5 else f"{t:.0f} ns"
    lines.append(f"| {name} | {shown} | {rate(name):,.0f} |")

# (what, value, goal, 'min' or 'max')
checks = []
for f in (8, 64, 1024):
    checks.append((f"Split plain / absl::StrSplit, fields {f} B", rate(f"SplitPlain/field:{f}") / rate(f"SplitAbsl/field:{f}"), 1.2, "min"))
for f in (8, 64, 1024):
    checks.append((f"Split plain / boost::split, fields {f} B", rate(f"SplitPlain/field:{f}") / rate(f"SplitBoost/field:{f}"), None, None))
for f in (8, 64, 1024):
    checks.append((f"Split plain / memchr scan limit, fields {f} B", rate(f"SplitPlain/field:{f}") / rate(f"SplitScanLimit/field:{f}"), None, None))
for f in (8, 64, 1024):
    checks.append((f"Split quote-aware / plain, fields {f} B", rate(f"SplitQuotedText/field:{f}") / rate(f"SplitPlainQuotedText/field:{f}"), 0.8, "min"))
for form in ("Quoted", "Plain"):
    checks.append((f"Append to 1,000,000 entries / to empty, {form.lower()} form",
                   ns(f"SplitAppend{form}/held:1000000") / ns(f"SplitAppend{form}/held:0"), 1.2 if form == "Quoted" else None, "max"))
checks.append(("Split cost per byte, 64 MiB / 1 MiB", rate("SplitScaling/MiB:1") / rate("SplitScaling/MiB:64"), 1.3, "max"))
checks.append(("Split cost per byte, 64 MiB / 16 MiB", rate("SplitScaling/MiB:16") / rate("SplitScaling/MiB:64"), None, None))
for l in (40, 400):
    checks.append((f"ReadLine / getline + CR removal, lines {l} B", rate(f"ReadLineTool/line:{l}") / rate(f"ReadLineGetline/line:{l}"), 0.9, "min"))
    checks.append((f"ReadLine / get() loop, lines {l} B", rate(f"ReadLineTool/line:{l}") / rate(f"ReadLineGetLoop/line:{l}"), 7, "min"))
checks.append(("Trim / absl::StripAsciiWhitespace", rate("TrimSet") / rate("TrimAbsl"), None, None))
checks.append(("RemoveBlanks / absl::StripAsciiWhitespace", rate("TrimRemoveBlanks") / rate("TrimAbsl"), None, None))
checks.append(("Trim / boost::trim_copy_if", rate("TrimSet") / rate("TrimBoost"), None, None))
checks.append(("RemoveBlanks / boost::trim_copy_if", rate("TrimRemoveBlanks") / rate("TrimBoost"), None, None))

lines += ["", "| Ratio | Value | Goal | |", "|---|---:|---:|---|"]
for what, value, goal, kind in checks:
    if goal is None:
        lines.append(f"| {what} | {value:.2f} | | |")
        continue
    ok = value >= goal if kind == "min" else value <= goal
    sign = ">=" if kind == "min" else "<="
    lines.append(f"| {what} | {value:.2f} | {sign} {goal} | {'ok' if ok else 'SHORT'} |")

text = "\n".join(lines) + "\n"
open(sys.argv[2], "w").write(text)
print(text, end="")
PY
