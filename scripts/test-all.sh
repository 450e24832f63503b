#!/usr/bin/env bash
# Runs every test: the portable code natively with GCC and with Clang (both
# with AddressSanitizer and UndefinedBehaviorSanitizer), builds the benchmark
# program (without running it), runs the fuzz targets for a
# bounded time (ADVANCEDENTRYSILENT_FUZZ_SECONDS each, default 30, all at once), then
# everything built for Win32 under Wine. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# A Wine test run that dies must not leave its wineserver behind.
cleanup() {
  if [ -x build/win32/wine-server.sh ]; then build/win32/wine-server.sh stop || true; fi
}
trap cleanup EXIT

run_preset() {
  echo "=== $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1"
}

run_preset native
run_preset native-clang
# The benchmarks are not run here (scripts/bench.sh does), but they must build.
echo "=== bench (build only)"
cmake --preset bench >/dev/null
cmake --build --preset bench --target NStringToolBenchmark
echo "=== fuzz"
bash scripts/fuzz.sh "${ADVANCEDENTRYSILENT_FUZZ_SECONDS:-30}"
run_preset win32
