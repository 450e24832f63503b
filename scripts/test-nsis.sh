#!/usr/bin/env bash
# Builds NSIS installers from a release package as an installer author would
# (its Include, Plugins and Examples folders, nothing else) and runs them
# silently under Wine, each prefix fresh and inside build/nsis:
# - the example (Examples/CourseReader.nsi), ANSI and Unicode, in a 32-bit
#   prefix and in a 64-bit (WOW64) one: the install log shows the outcome
#   words "stored" and "written", index.dat holds exactly the two lines,
#   DataFolder is in the 32-bit registry view (Wow6432Node in the 64-bit
#   prefix, and not in its 64-bit view), the uninstaller removes index.dat, a
#   stale index.dat.*.tmp, the data folder and DataFolder, and %TEMP% holds
#   nothing from either afterwards;
# - a probe installer (tests/engines/Probe.nsi) in the 32-bit prefix for the
#   outcomes: no-path-option, app-name-refused, data-folder-linked, a Cyrillic
#   application name (written) and a Cyrillic material path (path-not-text,
#   no file) in a Unicode installer under code page 1252;
# - an installer calling Configure 1,200 times in one section (NSIS loads
#   and frees the plug-in on every call), ANSI and Unicode, in both
#   prefixes: it ends normally, every call writes, %TEMP% is clean after;
# - an amd64-unicode build is refused by AdvancedEntrySilent.nsh;
# - the System plug-in example (Examples/SystemPluginTable.nsi), ANSI, in the
#   32-bit prefix: index.dat holds the two lines;
# - the uninstall macros on a shared DataFolder (tests/engines/SharedValue.nsi),
#   in the 64-bit prefix: AdvancedEntrySilentUninstall keeps it,
#   AdvancedEntrySilentUninstallLast removes it from the 32-bit view after
#   SetRegView 64, and a value of the 64-bit view stays.
#   scripts/test-nsis.sh [PACKAGE]
# PACKAGE is the unpacked release folder (default: the one scripts/release.sh
# left in build/release/package).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/installer-test-lib.sh
installer_test_setup nsis "$@"
[ -f "$package/Include/AdvancedEntrySilent.nsh" ] || { echo "test-nsis.sh: no release package at $package" >&2; exit 2; }

echo "--- building the installers from $package"
for mode in ansi unicode; do
  defines=()
  if [ "$mode" = unicode ]; then defines=(-DUNICODE_INSTALLER); fi
  makensis -V2 -WX "${defines[@]}" -DOUTFILE="$work/CourseReader-$mode.exe" "$package/Examples/CourseReader.nsi"
done

# A 64-bit installer cannot load the 32-bit plug-in: the include file says so.
printf 'Unicode true\nTarget amd64-unicode\n!include AdvancedEntrySilent.nsh\nOutFile "%s"\nSection\nSectionEnd\n' \
  "$work/amd64.exe" >"$work/amd64.nsi"
if makensis -V2 -X"!addincludedir $package/Include" "$work/amd64.nsi" >"$work/amd64.log" 2>&1; then
  fail "an amd64-unicode installer was built with the 32-bit plug-in"
elif grep -q 'is a 32-bit plug-in' "$work/amd64.log"; then
  echo "amd64-unicode: refused by AdvancedEntrySilent.nsh"
else
  fail "an amd64-unicode build failed without saying why:"; cat "$work/amd64.log"
fi

expected_index=$'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Course Material\r\n'

# example MODE: installs, checks, uninstalls and checks the example in the
# running prefix.
example() {
  local mode=$1
  echo "--- the $mode example in the $WINEARCH prefix"
  local before folder log
  before=$(temp_files)
  folder=$documents/Course\ Reader
  log=$WINEPREFIX/drive_c/CourseReader/install.log
  # A * stands for a blank: a silent install passes a path with blanks
  # unquoted. /D comes last, and without blanks, as NSIS wants it.
  run_wine "$work/$WINEARCH-$mode-install.log" "$work/CourseReader-$mode.exe" /S 'path=D:\Course*Material' '/D=C:\CourseReader'
  [ "$rc" -eq 0 ] || fail "the installer exited with $rc"
  if [ -f "$log" ]; then tr -d '\r' <"$log"; fi
  has_line "$log" "RegisterApplication: stored" || fail "the install log does not show RegisterApplication: stored"
  has_line "$log" "Configure: written" || fail "the install log does not show Configure: written"
  has_line "$log" 'data folder: C:\users\Public\Documents\Course Reader' || fail "the install log does not show the data folder"
  same_bytes "$folder/index.dat" "$expected_index" "index.dat"
  check_data_folder_stored

  # What an interrupted write leaves; the uninstaller removes it too.
  printf 'x' >"$folder/index.dat.4242-1.tmp"
  # _?= runs the uninstaller where it is, so that the run ends when it does.
  run_wine "$work/$WINEARCH-$mode-uninstall.log" 'C:\CourseReader\uninstall.exe' /S '_?=C:\CourseReader'
  [ "$rc" -eq 0 ] || fail "the uninstaller exited with $rc"
  [ ! -e "$folder" ] && echo "uninstalled: the data folder is gone" || { fail "the data folder stays:"; ls -la "$folder"; }
  [ ! -e "$log" ] || fail "the install log stays"
  [ -z "$(data_folder_value 32)" ] && echo "uninstalled: DataFolder is gone" || fail "DataFolder stays"
  wine reg query 'HKLM\SOFTWARE\Varnholt' /reg:32 </dev/null >/dev/null 2>&1 && fail "the emptied Varnholt key stays"
  # The uninstaller that ran in place cannot remove itself.
  rm -f "$WINEPREFIX/drive_c/CourseReader/uninstall.exe"
  rmdir "$WINEPREFIX/drive_c/CourseReader"

  local after
  after=$(temp_files)
  if [ "$after" = "$before" ]; then
    echo "%TEMP%: nothing left behind"
  else
    fail "the temporary folders hold new files:"; diff <(echo "$before") <(echo "$after") || true
  fi
}

# many_calls MODE: the 1,200-call installer in the running prefix.
many_calls() {
  local mode=$1
  local dir=$work/many-$WINEARCH-$mode
  mkdir -p "$dir"
  local defines=()
  if [ "$mode" = unicode ]; then defines=(-DUNICODE_INSTALLER); fi
  makensis -V2 -WX "${defines[@]}" -X"!addincludedir $package/Include" \
    -DOUTFILE="$dir/many.exe" tests/engines/ManyCalls.nsi
  local before
  before=$(temp_files)
  run_wine "$dir/run.log" "$dir/many.exe" /S
  local written=""
  if [ -f "$dir/calls.txt" ]; then written=$(tr -d '\r\n' <"$dir/calls.txt"); fi
  echo "1,200 Configure calls ($mode, $WINEARCH prefix): exit code $rc, ${written:-no} calls written"
  [ "$rc" -eq 0 ] || fail "the 1,200-call installer exited with $rc"
  [ "$written" = 1200 ] || fail "the 1,200-call installer: ${written:-no} calls wrote index.dat"
  if [ "$(temp_files)" = "$before" ]; then
    echo "%TEMP%: nothing left behind"
  else
    fail "the 1,200-call installer left files in the temporary folders:"; diff <(echo "$before") <(temp_files) || true
  fi
  rm -rf "$documents/Many Calls"
}

# probe MODE NAME EXPECTED_WORD ARGUMENT...: builds the probe for the
# application name NAME, runs it with the arguments and checks the outcome
# word it got; leaves the folder it got in $probe_folder.
probe_number=0
probe() {
  local mode=$1 name=$2 expected=$3
  shift 3
  probe_number=$((probe_number + 1))
  local dir=$work/probe-$probe_number
  mkdir -p "$dir"
  printf '\xef\xbb\xbf!define APP_NAME "%s"\n' "$name" >"$dir/name.nsh"
  local defines=()
  if [ "$mode" = unicode ]; then defines=(-DUNICODE_INSTALLER); fi
  makensis -V2 -WX "${defines[@]}" -X"!addincludedir $package/Include" -DAPP_FILE="$dir/name.nsh" \
    -DOUTFILE="$dir/probe.exe" tests/engines/Probe.nsi
  run_wine "$dir/run.log" "$dir/probe.exe" /S "$@"
  [ "$rc" -eq 0 ] || fail "probe $probe_number exited with $rc"
  local word=""
  probe_folder=""
  local encoding=CP1252
  if [ "$mode" = unicode ]; then encoding=UTF-16LE; fi
  if [ -f "$dir/probe.txt" ]; then
    { read -r word || true; read -r probe_folder || true; } < <(iconv -f "$encoding" -t UTF-8 "$dir/probe.txt" | tr -d '\r')
  fi
  echo "probe $probe_number ($mode, \"$name\", $*): ${word:-nothing} ${probe_folder:+in $probe_folder}"
  [ "$word" = "$expected" ] || fail "expected $expected"
}

start_prefix "$work/prefix32" win32
example ansi
example unicode
many_calls ansi
many_calls unicode

echo "--- outcomes in the 32-bit prefix"
probe ansi "Course Reader" no-path-option /S
[ -d "$documents/Course Reader" ] || fail "the data folder was not made"
[ ! -e "$documents/Course Reader/index.dat" ] || fail "index.dat was written without a path option"

probe unicode '..\Escape' app-name-refused /S 'path=D:\Material'
[ -z "$probe_folder" ] || fail "a folder was handed for a refused name"
[ ! -e "$WINEPREFIX/drive_c/users/Public/Escape" ] || fail "the refused name made a folder"

mkdir -p "$work/elsewhere"
ln -s "$work/elsewhere" "$documents/Linked"
probe ansi Linked data-folder-linked /S 'path=D:\Material'
[ -z "$(ls -A "$work/elsewhere")" ] || fail "something was written through the link"

probe unicode 'Курс' written /S 'path=D:\Material'
[ "$probe_folder" = 'C:\users\Public\Documents\Курс' ] || fail "the folder handed: $probe_folder"
same_bytes "$documents/Курс/index.dat" $'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Material\r\n' "index.dat of Курс"

# A path that code page 1252 spells, in its single bytes.
probe unicode 'Latin Path' written /S 'path=D:\Matériel'
same_bytes "$documents/Latin Path/index.dat" $'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Mat\xe9riel\r\n' "index.dat of D:\\Matériel"

probe unicode 'Cyrillic Path' path-not-text /S 'path=D:\Курс'
[ -d "$documents/Cyrillic Path" ] || fail "the data folder was not made"
[ ! -e "$documents/Cyrillic Path/index.dat" ] || fail "index.dat was written for a path code page 1252 cannot spell"

# What docs/NSIS.md tells authors of ANSI installers: Windows converts the
# command line to the ANSI code page before the installer sees it, so a path
# code page 1252 cannot spell arrives as question marks and is written so.
probe ansi 'Ansi Cyrillic Path' written /S 'path=D:\Курс'
same_bytes "$documents/Ansi Cyrillic Path/index.dat" $'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\????\r\n' \
  "index.dat of D:\\Курс from an ANSI installer"

echo "--- the System plug-in example (the callback table) in the 32-bit prefix"
makensis -V2 -WX -DOUTFILE="$work/SystemPluginTable.exe" "$package/Examples/SystemPluginTable.nsi"
before=$(temp_files)
run_wine "$work/system-plugin.log" "$work/SystemPluginTable.exe" /S 'path=D:\Table*Material'
[ "$rc" -eq 0 ] || fail "the System plug-in example exited with $rc"
# The System plug-in keeps the DLL loaded, so its copy stays in %TEMP%: the
# check of the temporary folders above sees such a file.
if [ "$(temp_files)" != "$before" ]; then
  echo "%TEMP%: the System plug-in's copy of the DLL stays, as expected"
else
  fail "temp_files does not see the DLL copy that the System plug-in leaves"
fi
same_bytes "$documents/Course Reader/index.dat" $'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Table Material\r\n' "index.dat of the System plug-in example"

stop_all

start_prefix "$work/prefix64" win64
example ansi
example unicode
many_calls ansi
many_calls unicode

echo "--- the shared DataFolder value through the uninstall macros in the win64 prefix"
# A value of the 64-bit view, which no step of the 32-bit plug-in may touch.
wine reg add 'HKLM\SOFTWARE\Varnholt\Quenby' /v DataFolder /d '64-bit view' /f /reg:64 </dev/null >/dev/null 2>&1 ||
  fail "the 64-bit view's value could not be made"
makensis -V2 -WX -X"!addincludedir $package/Include" -DOUTFILE="$work/shared.exe" tests/engines/SharedValue.nsi
run_wine "$work/shared.log" "$work/shared.exe" /S
[ "$rc" -eq 0 ] || fail "the shared-value installer exited with $rc"
shared=$(iconv -f UTF-16LE -t UTF-8 "$work/shared.txt" 2>/dev/null | tr -d '\r' || true)
expected_shared=$'register stored\nuninstall C:\\users\\Public\\Documents untouched\nremove removed\nuninstall-last \nunregister unregistered'
if [ "$shared" = "$expected_shared" ]; then
  echo "shared value: kept by AdvancedEntrySilentUninstall, removed by AdvancedEntrySilentUninstallLast after SetRegView 64"
else
  fail "the shared-value steps:"; printf '%s\n' "$shared"
fi
[ "$(data_folder_value 64)" = '64-bit view' ] || fail "the 64-bit view's DataFolder was touched: $(data_folder_value 64)"
[ ! -e "$documents/Shared Value" ] || fail "the shared-value installer's data folder stays"
stop_all

if [ "$failed" -eq 0 ]; then
  rm -rf "$work/prefix32" "$work/prefix64"
  echo "NSIS: all passed"
else
  echo "the prefixes stay for a look: $work/prefix32 $work/prefix64"
fi
exit $failed
