#!/usr/bin/env bash
# wine-server.sh start against stand-ins for wineserver and wineboot, with a
# prefix of its own: it fails when either fails, except that wineserver's
# status 2 (a server for the prefix already runs) is no failure.
#   wine-server-test.sh DIR    (DIR holds the configured wine-server.sh)
set -u
dir=$1
stubs=$dir/stubs
mkdir -p "$stubs"
failed=0
#      wineserver  wineboot  start
for c in "0 0 0" "2 0 0" "1 0 1" "3 0 1" "0 1 1"; do
  read -r server boot expected <<<"$c"
  printf '#!/bin/sh\nexit %s\n' "$server" >"$stubs/wineserver"
  printf '#!/bin/sh\nexit %s\n' "$boot" >"$stubs/wineboot"
  chmod +x "$stubs/wineserver" "$stubs/wineboot"
  PATH="$stubs:$PATH" sh "$dir/wine-server.sh" start 2>/dev/null
  rc=$?
  if { [ "$expected" -eq 0 ] && [ "$rc" -ne 0 ]; } || { [ "$expected" -ne 0 ] && [ "$rc" -eq 0 ]; }; then
    echo "wineserver -p $server, wineboot $boot: start gave $rc, expected $([ "$expected" -eq 0 ] && echo 0 || echo 'a failure')"
    failed=1
  fi
done
rm -rf "$stubs" "$dir/wineprefix"
exit "$failed"
