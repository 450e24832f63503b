#!/usr/bin/env bash
# The libraries as a CMake package: configures a plain build of the project
# (no tests), installs it with `cmake --install`, then builds the separate
# consumer project in tests/package against the installation with
# find_package(AdvancedEntrySilent) and runs it; natively, for Win32 and for
# Win64 (the reader only) under Wine (each with a prefix of its own, 64-bit
# for win64). Everything lands in build/package/.
#   scripts/test-package.sh [native|win32|win64]...     (default all three)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
platforms=("$@")
[ ${#platforms[@]} -gt 0 ] || platforms=(native win32 win64)

for platform in "${platforms[@]}"; do
  echo "--- package, $platform"
  work=build/package/$platform
  rm -rf "$work"
  toolchain=()
  case "$platform" in
    win32) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake") ;;
    win64) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake"
                      -DADVANCEDENTRYSILENT_WINEARCH=win64) ;;
  esac
  cmake -S . -B "$work/build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DADVANCEDENTRYSILENT_BUILD_TESTS=OFF -DADVANCEDENTRYSILENT_WERROR=ON >/dev/null
  cmake --build "$work/build" -j 8 >/dev/null
  cmake --install "$work/build" --prefix "$work/install" >/dev/null
  find "$work/install" -type f -printf '  %P\n' | sort

  cmake -S tests/package -B "$work/consumer" "${toolchain[@]}" -DCMAKE_PREFIX_PATH="$root/$work/install" >/dev/null
  cmake --build "$work/consumer" >/dev/null
  if [ "$platform" != native ]; then
    server=$work/build/wine-server.sh
    "$server" start
    rc=0
    "$work/build/wine-run.sh" "$work/consumer/consumer.exe" || rc=$?
    "$server" stop
    [ "$rc" -eq 0 ]
  else
    "$work/consumer/consumer"
  fi
done
