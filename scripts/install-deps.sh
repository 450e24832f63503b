#!/usr/bin/env bash
# Installs what the build and the tests need, and only what is missing.
#
# Each tool is looked for first as it is (a command on PATH or a file), so a
# machine that has the tools already, from any source or distribution, runs
# the build and the tests without this script installing or asking for
# anything. What is missing is named, then installed with Debian's apt-get
# (the i386 architecture added for Wine's 32-bit part), as root or through
# sudo.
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
  "binutils-mingw-w64-i686 i686-w64-mingw32-windres"
  "g++-mingw-w64-x86-64 x86_64-w64-mingw32-g++-posix"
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
  "nsis makensis"
  "osslsigncode osslsigncode"
  "openssl openssl"
  "python3 python3"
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
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps.sh: missing: ${missing[*]}"
if [ "${ADVANCEDENTRYSILENT_SKIP_INSTALL:-0}" = 1 ]; then
  echo "install-deps.sh: ADVANCEDENTRYSILENT_SKIP_INSTALL=1: installing nothing; the steps that need these fail"
  exit 0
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
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
