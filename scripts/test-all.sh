#!/usr/bin/env bash
# Runs every test: the portable code natively with GCC and with Clang (both
# with AddressSanitizer and UndefinedBehaviorSanitizer), then everything built
# for Win32 under Wine. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# A Wine test run that dies must not leave its wineserver behind.
cleanup() {
  if [ -x build/win32/wine-server.sh ]; then build/win32/wine-server.sh stop || true; fi
}
trap cleanup EXIT

for preset in native native-clang win32; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
