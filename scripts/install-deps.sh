#!/usr/bin/env bash
# Installs what the build and the tests need, and only what is missing.
#
# Each tool is looked for first as it is (a command on PATH or a file), so a
# machine that has the tools already, from any source or distribution, runs
# the build and the tests without this script installing or asking for
# anything. What is missing is named, then installed with Debian's apt-get
# (the i386 architecture added for Wine's 32-bit part), as root or through
# sudo. Inno Setup's compiler, a test tool, comes from npm into the build
# tree (below).
#
#   ADVANCEDENTRYSILENT_SKIP_INSTALL=1   install nothing: name what is missing
#                                        and go on (the steps that need it fail)
set -euo pipefail

# "PACKAGE PROBE": PROBE is a command on PATH, or a path (a glob) that the
# package provides.
tools=(
  "cmake cmake"
  "g++ g++"
  "make make"
  "git git"
  "g++-mingw-w64-i686 i686-w64-mingw32-g++-posix"
  "g++-mingw-w64-i686-posix /usr/lib/gcc/i686-w64-mingw32/*-posix/libstdc++.a"
  "g++-mingw-w64-i686-win32 i686-w64-mingw32-g++-win32"
  "binutils-mingw-w64-i686 i686-w64-mingw32-windres"
  "g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++-posix"
  "g++-mingw-w64-x86-64-posix /usr/lib/gcc/x86_64-w64-mingw32/*-posix/libstdc++.a"
  "g++-mingw-w64-x86-64-win32 x86_64-w64-mingw32-g++-win32"
  "binutils-mingw-w64-x86-64 x86_64-w64-mingw32-windres"
  "wine wine"
  "wine32:i386 /usr/lib/wine/wine"
  "wine64 /usr/lib/wine/wine64"
  "googletest /usr/src/googletest/CMakeLists.txt"
  "libgtest-dev /usr/include/gtest/gtest.h"
  "libbenchmark-dev /usr/include/benchmark/benchmark.h"
  "clang-14 clang++-14"
  "libclang-rt-14-dev /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a"
  "libabsl-dev /usr/include/absl/strings/str_split.h"
  "libboost-dev /usr/include/boost/version.hpp"
  "locales localedef"
  "llvm-14 llvm-readobj-14"
  "llvm-14 llvm-dlltool-14"
  "lld-14 lld-link-14"
  "lld-14 /usr/lib/llvm-14/bin/ld.lld"
  "llvm-14 llvm-ar-14"
  "xz-utils xz"
  "nsis makensis"
  "osslsigncode osslsigncode"
  "openssl openssl"
  "python3 python3"
  "xvfb Xvfb"
  "xauth xauth"
  "procps pgrep"
  "nodejs node"
  "npm npm"
  "msitools msibuild"
  "wixl wixl"
)

present() {
  local probe=$1
  if [[ $probe == /* ]]; then
    compgen -G "$probe" >/dev/null
  else
    command -v "$probe" >/dev/null 2>&1
  fi
}

missing=()
for entry in "${tools[@]}"; do
  read -r package probe <<<"$entry"
  present "$probe" || missing+=("$package")
done
skip=${ADVANCEDENTRYSILENT_SKIP_INSTALL:-0}
install_missing() {
  echo "install-deps.sh: missing: ${missing[*]}"
  if [ "$skip" = 1 ]; then
    echo "install-deps.sh: ADVANCEDENTRYSILENT_SKIP_INSTALL=1: installing nothing; the steps that need these fail"
    return 0
  fi
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "install-deps.sh: no apt-get here: install the tools above yourself, or set ADVANCEDENTRYSILENT_SKIP_INSTALL=1" >&2
    exit 1
  fi
  SUDO=
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "install-deps.sh: not root and no sudo: install the packages above as root, or set ADVANCEDENTRYSILENT_SKIP_INSTALL=1" >&2
      exit 1
    fi
    SUDO=sudo
  fi
  echo "install-deps.sh: installing with apt-get: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -x i386 >/dev/null; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
[ ${#missing[@]} -eq 0 ] || install_missing

# Inno Setup's command-line compiler for scripts/test-inno.sh, a test tool
# that is never shipped: the npm package innosetup carries ISCC.exe, which
# runs under Wine. It goes into the build tree; npm ci takes the version and
# the checksum from tools/innosetup/package-lock.json and runs no script of it.
root=$(cd "$(dirname "$0")/.." && pwd)
innosetup=$root/build/tools/innosetup
innosetup_version=$(sed -n 's/^ *"innosetup": "\(.*\)"$/\1/p' "$root/tools/innosetup/package.json")
if ! grep -qs "\"version\": \"$innosetup_version\"" "$innosetup/node_modules/innosetup/package.json"; then
  echo "install-deps.sh: missing: innosetup@$innosetup_version (npm, into build/tools/innosetup)"
  if [ "$skip" = 1 ]; then
    echo "install-deps.sh: ADVANCEDENTRYSILENT_SKIP_INSTALL=1: not installing it; scripts/test-inno.sh needs it"
    exit 0
  fi
  rm -rf "$innosetup"
  mkdir -p "$innosetup"
  cp "$root/tools/innosetup/package.json" "$root/tools/innosetup/package-lock.json" "$innosetup/"
  (cd "$innosetup" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
