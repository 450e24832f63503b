#!/usr/bin/env bash
# Builds the NSIS example (examples/nsis) with makensis around a built DLL, as
# an ANSI and as a Unicode installer, and runs each silently under Wine, in a
# fresh prefix of its own (build/nsis/<variant>/wineprefix), with a path option. Then checks what an installer
# author relies on: the data folder the plug-in handed was created and is in
# the install log, index.dat there holds exactly the two lines, and
# EntryPoint0 stored the common documents folder in the registry.
#   scripts/test-nsis.sh [DLL]     (default build/win32/bin/AdvancedEntrySilent.dll)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
dll=$(realpath "${1:-build/win32/bin/AdvancedEntrySilent.dll}")

# run_variant ansi|unicode
run_variant() {
  local variant=$1
  local defines=()
  [ "$variant" = unicode ] && defines=(-DUNICODE_INSTALLER)
  echo "--- NSIS example, $variant installer"
  work=$root/build/nsis/$variant
  rm -rf "$work"
  mkdir -p "$work"
  installer=$work/CourseReaderSetup.exe
  makensis -V2 -WX "${defines[@]}" -DPLUGIN_DLL="$dll" -DOUTFILE="$installer" examples/nsis/AdvancedEntrySilent.nsi

  # A 32-bit prefix: with wine64 installed, Wine's default for a new prefix is 64-bit, where the
  # installer's files and the registry value would land elsewhere (Program Files (x86), Wow6432Node).
  export WINEARCH=win32 WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d'
  stop() { wineserver -k </dev/null >/dev/null 2>&1 || true; }
  trap stop EXIT
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1
  documents=$WINEPREFIX/drive_c/users/Public/Documents
  mkdir -p "$documents"

  # A * stands for a blank: a silent install passes a path with blanks unquoted.
  rc=0
  timeout 120 wine "$installer" /S 'path=D:\Course*Material' </dev/null >"$work/run.log" 2>&1 || rc=$?
  stop  # writes the registry files

  failed=0
  fail() { echo "FAILED: $*"; failed=1; }
  [ "$rc" -eq 0 ] || fail "the installer exited with $rc"

  folder='C:\users\Public\Documents\Course Reader'
  log=$WINEPREFIX/drive_c/Program\ Files/Course\ Reader/install.log
  if [ -f "$log" ]; then
    echo "--- install log"; tr -d '\r' <"$log"
    grep -qxF "handed data folder: $folder"$'\r' "$log" || fail "the install log does not show the folder handed"
    grep -qxF 'AdvancedEntry returned 1'$'\r' "$log" || fail "AdvancedEntry did not return 1"
    grep -qxF 'EntryPoint0 returned 1'$'\r' "$log" || fail "EntryPoint0 did not return 1"
  else
    fail "no install log"
  fi

  [ -d "$documents/Course Reader" ] && echo "folder created: $folder" || fail "the folder handed was not created"
  expected=$'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Course Material\r\n'
  if [ -f "$documents/Course Reader/index.dat" ] && [ "$(od -An -c "$documents/Course Reader/index.dat")" = "$(printf '%s' "$expected" | od -An -c)" ]; then
    echo "index.dat: the expected $(stat -c %s "$documents/Course Reader/index.dat") bytes"
  else
    fail "index.dat is missing or holds other bytes"
    [ -f "$documents/Course Reader/index.dat" ] && od -c "$documents/Course Reader/index.dat"
  fi

  # The machine's registry as Wine stores it: [Software\\Varnholt\\Quenby] ... "DataFolder"="C:\\users\\Public\\Documents"
  value=$(awk '/^\[Software\\\\Varnholt\\\\Quenby\]/ {on = 1; next} /^\[/ {on = 0} on && /^"DataFolder"=/' "$WINEPREFIX/system.reg")
  if [ "$value" = '"DataFolder"="C:\\users\\Public\\Documents"' ]; then
    echo "registry: HKLM\\SOFTWARE\\Varnholt\\Quenby $value"
  else
    fail "HKLM\\SOFTWARE\\Varnholt\\Quenby DataFolder: ${value:-missing}"
  fi

  if [ "$failed" -eq 0 ]; then
    rm -rf "$WINEPREFIX"
  else
    echo "the prefix stays for a look: $WINEPREFIX"
  fi
  return $failed
}

status=0
run_variant ansi || status=1
run_variant unicode || status=1
exit $status
