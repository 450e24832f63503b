#!/usr/bin/env bash
# Builds with Clang 14 and lld (the win64-clang and win32-clang presets) and
# runs, under Wine, the suites that drive the shipped DLLs as a host does:
# the load cycles of every shipped DLL (LoadCycleTest_*, label load-cycles),
# the adapter table (tests/adapter-table, label adapter-table) and the
# end-to-end suites (tests/end-to-end, label end-to-end). Builds only the
# programs those suites run. Meant to run after the main tests.
#   CLANG_JOBS=N   parallel build jobs (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEARCH="${WINEARCH:-win32}"
jobs=${CLANG_JOBS:-$(nproc)}

cleanup() {
  if [ -x build/win32-clang/wine-server.sh ]; then
    build/win32-clang/wine-server.sh stop || true
  fi
}
trap cleanup EXIT

echo "=== win64-clang (the 64-bit reader and its probe, which the load cycles run)"
cmake --preset win64-clang >/dev/null
nice cmake --build build/win64-clang -j "$jobs" --target Reader reader-probe reader-load-cycles

echo "=== win32-clang"
cmake --preset win32-clang >/dev/null
nice cmake --build build/win32-clang -j "$jobs" --target \
  LoadCycleTest AdapterTableTest \
  AdvancedEntryEndToEndTest CodePage1252Test CodePage932Test OutcomeLineTest \
  FieldDiskFullTest FieldDocumentsFormTest FieldKillTest FieldLinkTest FieldTwoWritersTest \
  argv-probe codepage-probe installer-host
ctest --test-dir build/win32-clang -L '^(load-cycles|adapter-table|end-to-end)$' \
  --output-on-failure -j "$jobs"
