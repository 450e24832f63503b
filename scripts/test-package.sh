#!/usr/bin/env bash
# The libraries as a CMake package: configures a plain build of the project
# (no tests), installs it with `cmake --install`, then builds the separate
# consumer project in tests/package against the installation with
# find_package(AdvancedEntrySilent) and runs it; natively, and for Win32 under
# Wine (with a prefix of its own). Everything lands in build/package/.
#   scripts/test-package.sh [native|win32]...     (default both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
platforms=("$@")
[ ${#platforms[@]} -gt 0 ] || platforms=(native win32)

for platform in "${platforms[@]}"; do
  echo "--- package, $platform"
  work=build/package/$platform
  rm -rf "$work"
  toolchain=()
  if [ "$platform" = win32 ]; then
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake")
  fi
  cmake -S . -B "$work/build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DADVANCEDENTRYSILENT_BUILD_TESTS=OFF -DADVANCEDENTRYSILENT_WERROR=ON >/dev/null
  cmake --build "$work/build" -j 8 >/dev/null
  cmake --install "$work/build" --prefix "$work/install" >/dev/null
  find "$work/install" -type f -printf '  %P\n' | sort

  cmake -S tests/package -B "$work/consumer" "${toolchain[@]}" -DCMAKE_PREFIX_PATH="$root/$work/install" >/dev/null
  cmake --build "$work/consumer" >/dev/null
  if [ "$platform" = win32 ]; then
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
