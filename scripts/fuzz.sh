#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang 14, ASan and UBSan) and runs
# every target at once for a bounded time.
#   scripts/fuzz.sh [seconds per target]   (default 30)
# Each target starts from its seeds in fuzz/corpus/<target>/ (a *NoSse2 target
# from its twin's) and keeps what it finds in build/fuzz/run/<target>/corpus
# (the seeds in the tree stay as they are); a failing input lands in
# build/fuzz/run/<target>/ as crash-*, leak-*, timeout-* or oom-*. Exits
# non-zero when any target failed. Interrupted (Ctrl-C, kill) or stopped by a
# failing step, it ends the fuzzers it started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-30}

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The *NoSse2 targets fuzz the portable fallbacks of Split and Trim, from the
# same seeds as their SSE2 twins.
targets=(SplitFuzzer SplitReferenceFuzzer TrimFuzzer ShortenFuzzer SubstringFuzzer ReadLineFuzzer MaterialPathFuzzer
         SplitFuzzerNoSse2 SplitReferenceFuzzerNoSse2 TrimFuzzerNoSse2)
run=build/fuzz/run
declare -A pids
# Fuzzers still running when the script ends get SIGTERM (libFuzzer then
# prints its final stats and exits); an entry goes once its fuzzer is reaped,
# so no number that the system has given to another process is signalled.
stop_fuzzers() {
  local t
  for t in "${!pids[@]}"; do kill -TERM "${pids[$t]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_fuzzers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for t in "${targets[@]}"; do
  mkdir -p "$run/$t/corpus"
  build/fuzz/fuzz/$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$run/$t/" "$run/$t/corpus" "fuzz/corpus/${t%NoSse2}" >"$run/$t/log.txt" 2>&1 &
  pids[$t]=$!
done
echo "fuzzing ${#targets[@]} targets for ${seconds} s each, all at once ..." >&2

failed=0
printf '%-28s %-6s %12s %8s\n' target result runs coverage
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then result=ok; else result=FAILED; failed=1; fi
  unset "pids[$t]"
  # A target that fails on its first input logs no stats and no coverage.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/$t/log.txt" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$run/$t/log.txt" | tail -1 | cut -d' ' -f2 || true)
  printf '%-28s %-6s %12s %8s\n' "$t" "$result" "${runs:-?}" "${cov:-?}"
done

if [ "$failed" -ne 0 ]; then
  for t in "${targets[@]}"; do
    if grep -q -E 'ERROR: |property failed|deadly signal' "$run/$t/log.txt"; then
      echo "---- $t ($run/$t/log.txt)" >&2
      grep -E -A 30 'ERROR: |property failed' "$run/$t/log.txt" | head -40 >&2 || true
      ls "$run/$t"/crash-* "$run/$t"/leak-* "$run/$t"/timeout-* "$run/$t"/oom-* 2>/dev/null >&2 || true
    fi
  done
  exit 1
fi
