#!/usr/bin/env bash
# Runs every test: the portable code natively with GCC and with Clang (both
# with AddressSanitizer and UndefinedBehaviorSanitizer), builds the benchmark
# program (without running it), runs the fuzz targets for a bounded time
# (ADVANCEDENTRYSILENT_FUZZ_SECONDS each, default 30, all at once), everything
# built for Win32 under Wine (in a 32-bit prefix, then once more in a 64-bit
# WOW64 prefix), then the release: the libraries as an installed
# CMake package (native and Win32), the release package built twice and
# compared byte for byte, the signing hook, and NSIS and Inno Setup installers
# and a Windows Installer package built from the released package and run
# silently under Wine (32-bit and 64-bit prefixes); last, the shipped DLLs
# built by the other toolchains: GCC's win32 thread model (the same bytes),
# Clang 14 and lld (their load cycles, the adapter table and the end-to-end
# suites; scripts/test-toolchains.sh).
# Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# With Wine's 64-bit part installed, a new prefix is a 64-bit (WOW64) one
# unless asked otherwise; the default prefixes of the run are 32-bit.
export WINEARCH="${WINEARCH:-win32}"

# A Wine test run that dies must not leave its wineserver behind; one that a
# concurrent ctest of build/win32 still uses stays (wine-server.sh counts users).
cleanup() {
  if [ -x build/win32/wine-server.sh ]; then
    build/win32/wine-server.sh stop || true
    ADVANCEDENTRYSILENT_WINEARCH=win64 build/win32/wine-server.sh stop || true
  fi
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
# The 64-bit reader, which the win32 tests read with in the 64-bit prefix.
echo "=== win64 (build only)"
cmake --preset win64 >/dev/null
cmake --build --preset win64
run_preset win32
echo "=== win32-wow64 (the same build in a 64-bit prefix)"
ctest --preset win32-wow64
echo "=== package"
bash scripts/test-package.sh
echo "=== release"
bash scripts/test-release.sh
echo "=== nsis"
bash scripts/test-nsis.sh build/release/package/AdvancedEntrySilent-*-win32
echo "=== inno"
bash scripts/test-inno.sh build/release/package/AdvancedEntrySilent-*-win32
echo "=== msi"
bash scripts/test-msi.sh build/release/package/AdvancedEntrySilent-*-win32
echo "=== toolchains (the shipped DLLs by GCC's win32 thread model, the same bytes; by Clang 14 and lld: load cycles, adapter table, end-to-end)"
bash scripts/test-toolchains.sh
