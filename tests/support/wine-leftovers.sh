#!/usr/bin/env bash
# What the Win32 tests may leave in the build tree's prefix: the product's key,
# the tests' own registry keys, the common documents shell folder, drive
# letters and every file of drive C.
#   wine-leftovers.sh record BUILD_DIR FILE ARCH   writes the state to FILE.ARCH
#   wine-leftovers.sh check BUILD_DIR FILE ARCH    fails on anything that is there
#                                                  now and was not in FILE.ARCH
# ARCH is the build's default prefix architecture (win32 or win64);
# ADVANCEDENTRYSILENT_WINEARCH in the environment overrides it, as it does
# for wine-run.sh, and each architecture has a prefix of its own.
# Only additions count: a test may remove what an earlier run of the stand-in
# left (HKLM\SOFTWARE\Varnholt), but not leave anything of its own.
set -euo pipefail
mode=$1
build=$2
arch=${ADVANCEDENTRYSILENT_WINEARCH:-${4:-win32}}
file=$3.$arch
case "$arch" in
  win32) prefix=$build/wineprefix ;;
  win64) prefix=$build/wineprefix-win64 ;;
  *) echo "$0: unknown prefix architecture '$arch'" >&2; exit 2 ;;
esac

state() {
  local key
  # reg is a 64-bit program in a 64-bit prefix: the 32-bit programs' HKLM\SOFTWARE
  # is its SOFTWARE\Wow6432Node.
  for key in 'HKLM\SOFTWARE\Varnholt' 'HKLM\SOFTWARE\Wow6432Node\Varnholt' 'HKCU\Software\AdvancedEntrySilentTests'; do
    echo "registry $key:"
    # reg prints its "unable to find" message on stdout: a missing key is empty.
    "$build/wine-run.sh" reg query "$key" /s 2>/dev/null | tr -d '\r' | { grep -v '^reg: ' || true; } | KEY=$key awk '{ print "  " ENVIRON["KEY"] " " $0 }' || true
  done
  "$build/wine-run.sh" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v 'Common Documents' 2>/dev/null | tr -d '\r' | grep 'Common Documents' | sed 's|^ *|shell folder |' || true
  (cd "$prefix/dosdevices" && find . -mindepth 1 -maxdepth 1 -printf 'drive %f -> %l\n')
  (cd "$prefix/drive_c" && find . -mindepth 1 -printf 'file C:/%P\n')
}

case "$mode" in
  record)
    state | LC_ALL=C sort -u >"$file" ;;
  check)
    added=$(state | LC_ALL=C sort -u | LC_ALL=C comm -13 "$file" -)
    if [ -n "$added" ]; then
      echo "left behind by the tests:"
      echo "$added"
      exit 1
    fi
    echo "nothing left behind" ;;
  *)
    echo "usage: $0 record|check BUILD_DIR FILE [ARCH]" >&2
    exit 2 ;;
esac
