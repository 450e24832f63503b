#!/usr/bin/env bash
# wine-server.sh with real Wine and a prefix of its own: a second owner shares
# the running server, the first owner's stop leaves it to the second, an owner
# that died without stopping does not keep it, and the last stop ends it.
#   wine-server-owners.sh DIR    (DIR holds the configured wine-server.sh)
set -u
dir=$(cd "$1" && pwd)
script=$dir/wine-server.sh
prefix=$dir/wineprefix
# The prefix the script picks for the run's architecture (wine-server.sh.in).
[ "${ADVANCEDENTRYSILENT_WINEARCH:-}" = win64 ] && prefix=$prefix-win64
owners=()
finish() {
  if [ ${#owners[@]} -gt 0 ]; then kill "${owners[@]}" 2>/dev/null; fi
  WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1
  rm -rf "$prefix-users"
}
trap finish EXIT

# Whether a wineserver of this prefix runs (one that is exiting may take a moment).
server_runs() {
  local pid
  for pid in $(pgrep wineserver); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -xF "WINEPREFIX=$prefix" >/dev/null; then return 0; fi
  done
  return 1
}
server_gone() {
  local i
  for i in $(seq 50); do server_runs || return 0; sleep 0.1; done
  return 1
}
new_owner() { sleep 600 & owners+=($!); }

failed=0
check() {  # what, then the command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

new_owner; a=${owners[0]}
new_owner; b=${owners[1]}
new_owner; c=${owners[2]}
check "start for a" sh "$script" start "$a"
check "the server runs" server_runs
check "start for b, while a's server runs" sh "$script" start "$b"
check "stop for a" sh "$script" stop "$a"
check "the server still runs for b" server_runs
kill "$b"; wait "$b" 2>/dev/null
check "start for c" sh "$script" start "$c"
check "stop for c" sh "$script" stop "$c"
check "the server has ended: b died, c stopped" server_gone
exit "$failed"
