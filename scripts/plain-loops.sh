#!/usr/bin/env bash
# Second opinion on the short-string Trim and the 40-byte ReadLine figures:
# builds bench/PlainLoops.cpp at -O2 (preset bench-o2) and -O3 (preset bench),
# prints its timings (best of the rounds, both sides in turns) twice per
# build, then the instructions per call that callgrind counts (one pass of
# each side less the setup alone: the same on every run).
#   scripts/plain-loops.sh [rounds]        (default 9)
#   PLAIN_CPU=13 pins the runs to that CPU (taskset).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
rounds=${1:-9}
pin=()
if [ -n "${PLAIN_CPU:-}" ]; then pin=(taskset -c "$PLAIN_CPU"); fi
presets=(bench-o2 bench)
for p in "${presets[@]}"; do
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" --target PlainLoops >/dev/null
done
for p in "${presets[@]}"; do
  for run in 1 2; do
    echo "== $p, run $run"
    "${pin[@]}" "build/$p/bench/PlainLoops" "$rounds"
  done
done
if ! command -v valgrind >/dev/null; then
  echo "valgrind not found: no instruction counts" >&2
  exit 0
fi
count() {  # preset side: instructions of one pass
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "build/$1/bench/PlainLoops" once "$2" 2>&1 |
    sed -n 's/.*Collected : *//p'
}
for p in "${presets[@]}"; do
  none=$(count "$p" none); trim=$(count "$p" trim); absl=$(count "$p" absl)
  open=$(count "$p" open); readline=$(count "$p" readline); getline=$(count "$p" getline)
  python3 - "$p" "$none" "$trim" "$absl" "$open" "$readline" "$getline" <<'PY'
import sys
p, none, trim, absl, opened, readline, getline = sys.argv[1], *map(int, sys.argv[2:])
strings, lines = 1 << 16, (16 << 20) // 40
t, a = (trim - none) / strings, (absl - none) / strings
r, g = (readline - opened) / lines, (getline - opened) / lines
print(f"== {p}, callgrind: Trim {t:.0f} instructions per string, Abseil {a:.0f}, ratio {a / t:.2f}; "
      f"ReadLine {r:.0f} per line, getline {g:.0f}, ratio {g / r:.2f}")
PY
done
