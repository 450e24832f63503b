#!/usr/bin/env bash
# Runs one Win32 test program under Wine as an unprivileged user, so that file
# permissions bind as they do for a user on Windows (Wine running as root
# opens a read-only file for writing).
#   run-unprivileged.sh BUILD_DIR PROGRAM.exe [ARGUMENTS...]
# As root it makes a system user without login for this build tree
# (advancedentrysilent-<8 hex digits of the tree's path>, so that build trees
# do not share one), runs the program as that user and removes the user again
# at the end, also one that an interrupted run left. Run by anyone else, it runs
# the program as the current user. Either way the program gets a prefix of its
# own, BUILD_DIR/unprivileged/wineprefix (unprivileged-win64 for a 64-bit one; Wine refuses a prefix owned by
# another user), and a wineserver of its own, ended before the script ends,
# and sees ADVANCEDENTRYSILENT_UNPRIVILEGED=1. Exits with the program's code.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
program=$2
shift 2
# A prefix of each architecture (ADVANCEDENTRYSILENT_WINEARCH, win32 when unset).
arch=${ADVANCEDENTRYSILENT_WINEARCH:-win32}
case "$arch" in
  win32) base=$build/unprivileged ;;
  win64) base=$build/unprivileged-win64 ;;
  *) echo "$0: unknown prefix architecture '$arch'" >&2; exit 2 ;;
esac

# Reads and writes of /etc/passwd by useradd and userdel take a lock; other
# build trees may hold it for a moment.
retry() {
  local attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    if "$@"; then return 0; fi
    sleep 0.5
  done
  return 1
}

user=
finish() {
  if [ -n "$user" ]; then
    retry userdel "$user" >/dev/null 2>&1 || echo "$0: could not remove the user $user" >&2
  fi
}
trap finish EXIT

if [ "$(id -u)" -eq 0 ]; then
  user=advancedentrysilent-$(printf '%s' "$build" | sha256sum | cut -c1-8)
  if ! id -u "$user" >/dev/null 2>&1; then
    retry useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$user"
  fi
  mkdir -p "$base/home"
  # A user made anew may have another number than the owner of an earlier prefix.
  chown -R "$user:$user" "$base"
  as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups --)
else
  mkdir -p "$base/home"
  as_user=()
fi

# The user's own environment only: its home, its prefix.
"${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$base/home" \
  WINEPREFIX="$base/wineprefix" WINEARCH="$arch" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d' \
  ADVANCEDENTRYSILENT_UNPRIVILEGED=1 \
  bash -c '
    program=$1; shift
    stop() { wineserver -k </dev/null >/dev/null 2>&1 || true; wineserver -w </dev/null >/dev/null 2>&1 || true; }
    trap stop EXIT
    mkdir -p "$WINEPREFIX"
    # Status 2: a server of this prefix already runs (an interrupted run).
    wineserver -p </dev/null >/dev/null 2>&1 || [ $? -eq 2 ] || { echo "wineserver -p failed" >&2; exit 1; }
    wineboot </dev/null >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
    # The common documents folder must exist for the folder query to succeed.
    mkdir -p "$WINEPREFIX/drive_c/users/Public/Documents"
    wine "$program" "$@"
  ' run-unprivileged "$program" "$@"
