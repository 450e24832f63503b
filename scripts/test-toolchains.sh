#!/usr/bin/env bash
# The shipped DLLs built by the other toolchains, after the main tests (which
# build with GCC's -posix compilers, in build/win32 and build/win64):
#  1. GCC's win32 thread model compilers (ADVANCEDENTRYSILENT_MINGW_THREADS=win32):
#     the DLLs link no runtime, so they must come out byte for byte as the
#     main build's;
#  2. Clang 14 and lld (the win64-clang and win32-clang presets), and under
#     Wine the suites that drive the shipped DLLs as a host does: the load
#     cycles of every shipped DLL (LoadCycleTest_*, label load-cycles), the
#     adapter table (tests/adapter-table, label adapter-table) and the
#     end-to-end suites (tests/end-to-end, label end-to-end), and each DLL's
#     checks (dll_check_*). Builds only the programs those suites run.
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

echo "=== the win32 thread model's GCC: the shipped DLLs as the main build's, byte for byte"
for arch in win32 win64; do
  [ -f "build/$arch/shipped-dlls.txt" ] || { echo "test-toolchains.sh: build/$arch is not built" >&2; exit 2; }
  cmake --preset "$arch" -B "build/$arch-threads-win32" -DADVANCEDENTRYSILENT_MINGW_THREADS=win32 \
    -DADVANCEDENTRYSILENT_BUILD_TESTS=OFF >/dev/null
  mapfile -t targets < <(grep -v '^#' "build/$arch-threads-win32/shipped-dlls.txt" |
                         awk -F '\t' -v bin="$PWD/build/$arch-threads-win32/bin/" 'index($4, bin) == 1 {print $3}' | sort -u)
  nice cmake --build "build/$arch-threads-win32" -j "$jobs" --target "${targets[@]}"
  while IFS=$'\t' read -r name _ _ file _; do
    case "$file" in "$PWD/build/$arch-threads-win32/bin/"*) ;; *) continue ;; esac
    main=build/$arch/bin/${file#"$PWD/build/$arch-threads-win32/bin/"}
    if cmp -s "$file" "$main"; then
      echo "$name: the same bytes as $main"
    else
      echo "$name: $file differs from $main" >&2
      exit 1
    fi
  done < <(grep -v '^#' "build/$arch-threads-win32/shipped-dlls.txt")
done

echo "=== win64-clang (the 64-bit reader and its probe, which the load cycles run)"
cmake --preset win64-clang >/dev/null
nice cmake --build build/win64-clang -j "$jobs" --target Reader reader-probe reader-load-cycles

echo "=== win32-clang"
cmake --preset win32-clang >/dev/null
nice cmake --build build/win32-clang -j "$jobs" --target \
  LoadCycleTest AdapterTableTest \
  AdvancedEntryEndToEndTest CodePage1252Test CodePage932Test OutcomeLineTest \
  FieldDiskFullTest FieldDocumentsFormTest FieldKillTest FieldLinkTest FieldTwoWritersTest \
  argv-probe codepage-probe installer-host ThreadRuntimeFixture
ctest --test-dir build/win32-clang -L '^(load-cycles|adapter-table|end-to-end)$' \
  --output-on-failure -j "$jobs"
# And the checks of each DLL as built by Clang and lld (its link map is
# lld's), with the checks shown to fail on a DLL linked with the runtime.
ctest --test-dir build/win32-clang -R '^dll_check_' --output-on-failure -j "$jobs"
