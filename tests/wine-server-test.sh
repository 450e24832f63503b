#!/usr/bin/env bash
# wine-server.sh start against stand-ins for wineserver and wineboot, with a
# prefix of its own: it fails when either fails, except that wineserver's
# status 2 (a server for the prefix already runs) is no failure. And wineboot
# is told the prefix's architecture (Wine's own default is a 64-bit prefix
# once wine64 is installed), each architecture with a prefix of its own.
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
# wineboot sees WINEARCH and WINEPREFIX as ADVANCEDENTRYSILENT_WINEARCH asks.
printf '#!/bin/sh\nexit 0\n' >"$stubs/wineserver"
printf '#!/bin/sh\necho "$WINEARCH $WINEPREFIX" >"%s/seen"\n' "$stubs" >"$stubs/wineboot"
for c in "win32 $dir/wineprefix" "win64 $dir/wineprefix-win64"; do
  read -r arch prefix <<<"$c"
  rm -f "$stubs/seen"
  PATH="$stubs:$PATH" ADVANCEDENTRYSILENT_WINEARCH=$arch sh "$dir/wine-server.sh" start 2>/dev/null
  seen=$(cat "$stubs/seen" 2>/dev/null)
  if [ "$seen" != "$arch $prefix" ]; then
    echo "ADVANCEDENTRYSILENT_WINEARCH=$arch: wineboot saw '$seen', expected '$arch $prefix'"
    failed=1
  fi
done
if PATH="$stubs:$PATH" ADVANCEDENTRYSILENT_WINEARCH=win16 sh "$dir/wine-server.sh" start 2>/dev/null; then
  echo "ADVANCEDENTRYSILENT_WINEARCH=win16: start succeeded"
  failed=1
fi
rm -rf "$stubs" "$dir/wineprefix" "$dir/wineprefix-win64"
exit "$failed"
