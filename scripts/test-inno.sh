#!/usr/bin/env bash
# Builds Inno Setup installers from a release package as an installer author
# would (its Inno folder: the DLL, AdvancedEntrySilent.iss, the example) with
# Inno Setup's own compiler (ISCC.exe 6.4.1 under Wine, installed by
# install-deps.sh) and runs them silently under Wine with an X server of
# their own (Xvfb), each prefix fresh and inside build/inno:
# - the example (Inno/Examples/CourseReader.iss) in a 32-bit prefix and in a
#   64-bit (WOW64) one, with the command lines deployment tools send:
#   path=D:\Course*Material, "path=D:\Course Material" (PowerShell quotes an
#   argument with a blank as a whole) and none. Checked from outside: the
#   words in Setup's log (/LOG), index.dat's bytes, DataFolder in the 32-bit
#   registry view only, and after unins000.exe /VERYSILENT: index.dat, a stale
#   index.dat.*.tmp, the data folder and DataFolder gone, a user's file in the
#   folder and another value of the key kept, %TEMP% as before;
# - the example in 64-bit install mode (ArchitecturesInstallIn64BitMode) in
#   the 64-bit prefix: Setup stays 32-bit and the same holds;
# - a 64-bit Setup (SetupArchitecture=x64) refused by the include file;
# - a probe Setup (tests/engines/Probe.iss) in the 32-bit prefix: the outcome
#   words of a table of inputs, the same as the product DLL's through the
#   installer stand-in and the NSIS plug-in's (Unicode) through its probe; a link planted at the data folder refused by the
#   write and by the removal, nothing made or written through it; a Cyrillic
#   application name; 1,200 calls in one Setup process.
#   scripts/test-inno.sh [PACKAGE]
# PACKAGE is the unpacked release folder (default: the one scripts/release.sh
# left in build/release/package).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
started=$SECONDS
source scripts/installer-test-lib.sh
installer_test_setup inno "$@"
inno=$package/Inno
[ -f "$inno/AdvancedEntrySilent.iss" ] || { echo "test-inno.sh: no release package at $package" >&2; exit 2; }
iscc=$root/build/tools/innosetup/node_modules/innosetup/bin/ISCC.exe
[ -f "$iscc" ] || { echo "test-inno.sh: no $iscc (scripts/install-deps.sh installs it)" >&2; exit 2; }

# One X server for the whole run: Setup's windows need a display even when
# silent, and the uninstaller's second process outlives the first.
xvfb_pid=
stop_everything() {
  stop_all
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap stop_everything EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$work/display")

# windows_path UNIX_PATH: the path as Wine's programs see it (drive Z:).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# compile LOG SCRIPT ISCC_ARGUMENT...: sets rc.
compile() {
  local log=$1 script=$2
  shift 2
  rc=0
  timeout 120 wine "$iscc" /Q "$@" "$(windows_path "$script")" </dev/null >"$log" 2>&1 || rc=$?
}

# finish_uninstall APPDIR LOG: unins000.exe hands the work to a copy of
# itself in %TEMP% and returns at once. Waits until the copy has deleted
# APPDIR, closed LOG and ended; the copy cannot delete itself, and asks
# Windows to at the next restart (PendingFileRenameOperations): a restart
# of the prefix (wineboot -r) does that, after checking that nothing else
# waits for it.
finish_uninstall() {
  local i
  for i in $(seq 300); do
    if [ ! -e "$1" ] && [ -f "$2" ] && tr -d '\r' <"$2" | grep 'Log closed\.$' >/dev/null \
       && ! pgrep -f '\\iu-[^\\]*\\_unins\.tmp' >/dev/null; then
      break
    fi
    sleep 0.2
  done
  [ ! -e "$1" ] || fail "the uninstaller did not finish in 60 s ($1 stays)"
  local pending
  pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
    </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_MULTI_SZ *//p' | sed 's/\\0/\n/g' | sed '/^$/d')
  if [ -n "$(grep -v '^\\??\\C:\\users\\[^\\]*\\Temp\\iu-[^\\]*\.tmp\(\\_unins\.tmp\)\?$' <<<"$pending" || true)" ]; then
    fail "files wait for the restart besides the uninstaller's copy: $pending"
  fi
  wineboot -r </dev/null >/dev/null 2>&1 || fail "wineboot -r failed"
}

quenby='HKLM\SOFTWARE\Varnholt\Quenby'
# reg_value 32|64 NAME: the value's data in that view, or "".
reg_value() {
  local out=$work/reg-query.txt
  wine reg query "$quenby" /v "$2" "/reg:$1" </dev/null >"$out" 2>/dev/null || true
  tr -d '\r' <"$out" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

echo "--- compiling from $inno"
# ISCC runs in a prefix of its own in the build tree, never in the user's.
start_prefix "$work/prefix-compiler" win32
compile "$work/example.log" "$inno/Examples/CourseReader.iss" "/DOutputDir=$(windows_path "$work")" /DOutputBaseFilename=CourseReaderSetup
[ "$rc" -eq 0 ] || { fail "ISCC did not compile the example:"; cat "$work/example.log"; }
# The example in 64-bit install mode, as the author of a 64-bit application
# would set it: a copy of the Inno folder with the directive added.
cp -r "$inno" "$work/inno-64-bit-mode"
printf '[Setup]\r\nArchitecturesInstallIn64BitMode=x64compatible\r\n' >>"$work/inno-64-bit-mode/Examples/CourseReader.iss"
compile "$work/example64.log" "$work/inno-64-bit-mode/Examples/CourseReader.iss" "/DOutputDir=$(windows_path "$work")" \
  /DOutputBaseFilename=CourseReaderSetup64
[ "$rc" -eq 0 ] || { fail "ISCC did not compile the example in 64-bit install mode:"; cat "$work/example64.log"; }
# The uninstaller of the vendor's last application: the example with
# AdvancedEntrySilentUninstallLast in place of AdvancedEntrySilentUninstall.
cp -r "$inno" "$work/inno-last"
sed -i 's/AdvancedEntrySilentUninstall(/AdvancedEntrySilentUninstallLast(/' "$work/inno-last/Examples/CourseReader.iss"
compile "$work/example-last.log" "$work/inno-last/Examples/CourseReader.iss" \
  "/DOutputDir=$(windows_path "$work")" /DOutputBaseFilename=CourseReaderSetupLast
[ "$rc" -eq 0 ] || { fail "ISCC did not compile the example for the last application:"; cat "$work/example-last.log"; }
# A 64-bit Setup cannot load the DLL: the include file says so.
printf '[Setup]\nAppName=X\nAppVersion=1\nDefaultDirName={autopf}\\X\nSetupArchitecture=x64\n#include "%s"\n' \
  "$(windows_path "$inno/AdvancedEntrySilent.iss")" >"$work/Setup64.iss"
compile "$work/setup64.log" "$work/Setup64.iss" "/O$(windows_path "$work")"
if [ "$rc" -eq 0 ]; then
  fail "a 64-bit Setup was compiled with the 32-bit DLL"
elif grep -q 'is a 32-bit DLL, which a 64-bit Setup' "$work/setup64.log"; then
  echo "SetupArchitecture=x64: refused by AdvancedEntrySilent.iss"
else
  fail "a 64-bit Setup failed to compile without saying why:"; cat "$work/setup64.log"
fi

expected_index=$'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Course Material\r\n'
app_dir='C:\CourseReader'

# has_logged LOG TEXT: Setup's log (each line after a time stamp) has TEXT.
has_logged() {
  [ -f "$1" ] && tr -d '\r' <"$1" | sed 's/^[0-9-]* [0-9:.]* *//' | grep -xF -- "$2" >/dev/null
}

# example SETUP LABEL EXPECTED_WORD ARGUMENT...: installs, checks,
# uninstalls and checks in the running prefix. EXPECTED_WORD "written"
# expects index.dat to hold D:\Course Material. With keep=1 in the
# environment, a user's file and another value of the key are planted
# before the uninstall and must stay.
example() {
  local setup=$1 label=$2 expected=$3
  shift 3
  local folder=$documents/Course\ Reader
  local unix_app=$WINEPREFIX/drive_c/CourseReader
  local log=$work/$WINEARCH-$label-install.log uninstall_log=$work/$WINEARCH-$label-uninstall.log
  echo "--- $label in the $WINEARCH prefix: $*"
  local before
  before=$(temp_files)
  run_wine "$work/$WINEARCH-$label-run.log" "$setup" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART \
    "/LOG=$(windows_path "$log")" "/DIR=$app_dir" "$@"
  [ "$rc" -eq 0 ] || fail "Setup exited with $rc"
  # The arguments as the command line carried them: one with a blank quoted
  # as a whole, as PowerShell passes it.
  local argument tail=""
  for argument in "$@"; do
    case "$argument" in *' '*) argument="\"$argument\"" ;; esac
    tail="$tail $argument"
  done
  tr -d '\r' <"$log" | grep -a 'Setup command line: ' | grep -F -- "/DIR=$app_dir$tail" >/dev/null \
    || fail "Setup's command line does not end with:$tail"
  if [ "${mode64:-0}" = 1 ]; then
    has_logged "$log" "64-bit install mode: Yes" && echo "Setup ran in 64-bit install mode" || fail "Setup did not run in 64-bit install mode"
  fi
  has_logged "$log" "AdvancedEntrySilent: RegisterApplication: stored" || fail "the log does not show RegisterApplication: stored"
  has_logged "$log" "AdvancedEntrySilent: Configure: $expected" || fail "the log does not show Configure: $expected"
  has_logged "$log" 'AdvancedEntrySilent: data folder: C:\users\Public\Documents\Course Reader' || fail "the log does not show the data folder"
  grep -a 'AdvancedEntrySilent: ' "$log" | sed 's/^[0-9-]* [0-9:.]* *//' | tr -d '\r'
  [ -d "$folder" ] || fail "the data folder was not made"
  if [ "$expected" = written ]; then
    same_bytes "$folder/index.dat" "$expected_index" "index.dat"
  else
    [ ! -e "$folder/index.dat" ] || fail "index.dat was written"
  fi
  check_data_folder_stored
  [ "$(temp_files)" = "$before" ] && echo "%TEMP%: as before the install" || { fail "Setup left files in %TEMP%:"; diff <(echo "$before") <(temp_files) || true; }

  # What an interrupted write leaves; the uninstaller removes it too.
  printf 'x' >"$folder/index.dat.4242-1.tmp"
  if [ "${one_of_several:-0}" = 1 ]; then
    # Another application of the vendor's, recorded as its install would.
    wine reg add "$quenby\\Applications" /v 'Course Atlas' /t REG_SZ /d AdvancedEntrySilentNsis /f /reg:32 </dev/null >/dev/null 2>&1
  fi
  if [ "${keep:-0}" = 1 ]; then
    printf 'mine' >"$folder/notes.txt"
    wine reg add "$quenby" /v Other /t REG_SZ /d kept /f /reg:32 </dev/null >/dev/null 2>&1
  fi
  run_wine "$work/$WINEARCH-$label-uninstaller.log" "$app_dir\\unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART \
    "/LOG=$(windows_path "$uninstall_log")"
  [ "$rc" -eq 0 ] || fail "unins000.exe exited with $rc"
  finish_uninstall "$unix_app" "$uninstall_log"
  local removal=removed
  if [ "${keep:-0}" = 1 ]; then removal=data-folder-kept; fi
  has_logged "$uninstall_log" "AdvancedEntrySilent: RemoveConfiguration: $removal" || fail "the uninstall log does not show RemoveConfiguration: $removal"
  [ ! -e "$folder/index.dat" ] && [ ! -e "$folder/index.dat.4242-1.tmp" ] || fail "index.dat or the stale temporary file stays"
  if [ "${last:-0}" = 1 ]; then
    has_logged "$uninstall_log" "AdvancedEntrySilent: UnregisterLastApplication: unregistered" \
      || fail "the uninstall log does not show UnregisterLastApplication: unregistered"
    [ -z "$(data_folder_value 32)" ] && echo "uninstalled: DataFolder is gone, another application recorded" || fail "DataFolder stays"
  elif [ "${one_of_several:-0}" = 1 ]; then
    [ -n "$(data_folder_value 32)" ] && echo "uninstalled: DataFolder stays for the vendor's other application" \
      || fail "DataFolder is gone after the uninstall of one application of several"
    has_logged "$uninstall_log" "AdvancedEntrySilent: UnregisterApplication: registration-kept" \
      || fail "the uninstall log does not show UnregisterApplication: registration-kept"
  else
    has_logged "$uninstall_log" "AdvancedEntrySilent: UnregisterApplication: unregistered" \
      || fail "the uninstall log does not show UnregisterApplication: unregistered"
    [ -z "$(data_folder_value 32)" ] && echo "uninstalled: DataFolder is gone" || fail "DataFolder stays"
  fi
  if [ "${keep:-0}" = 1 ]; then
    [ "$(cat "$folder/notes.txt" 2>/dev/null)" = mine ] && echo "uninstalled: the user's file and its folder stay" || fail "the user's file is gone"
    [ "$(reg_value 32 Other)" = kept ] && echo "uninstalled: the key's other value stays" || fail "the key's other value is gone"
    rm -rf "$folder"
  else
    [ ! -e "$folder" ] && echo "uninstalled: the data folder is gone" || { fail "the data folder stays:"; ls -la "$folder"; }
  fi
  wine reg delete 'HKLM\SOFTWARE\Varnholt' /f /reg:32 </dev/null >/dev/null 2>&1 || true
  [ "$(temp_files)" = "$before" ] && echo "%TEMP%: as before the install, after the uninstall" || { fail "the uninstall left files in %TEMP%:"; diff <(echo "$before") <(temp_files) || true; }
}

examples() {
  keep=1 example "$work/CourseReaderSetup.exe" example-star written 'path=D:\Course*Material'
  example "$work/CourseReaderSetup.exe" example-quoted written 'path=D:\Course Material'
  example "$work/CourseReaderSetup.exe" example-none no-path-option
  one_of_several=1 example "$work/CourseReaderSetup.exe" example-one-of-several written 'path=D:\Course*Material'
  one_of_several=1 last=1 example "$work/CourseReaderSetupLast.exe" example-last written 'path=D:\Course*Material'
}

start_prefix "$work/prefix32" win32
examples

echo "--- two applications of one vendor, through NSIS and Inno Setup, in the win32 prefix"
# The NSIS example as the vendor's second application, Course Atlas.
makensis -V2 -WX -DUNICODE_INSTALLER "-DAPP_NAME=Course Atlas" -DOUTFILE="$work/CourseAtlasSetup.exe" \
  "$package/Examples/CourseReader.nsi"
atlas_dir='C:\CourseAtlas'
# vendor_step STEP: installs or uninstalls one of the two, waiting for it.
vendor_step() {
  local log=$work/vendor-$1.log
  case $1 in
    nsis-install) run_wine "$log" "$work/CourseAtlasSetup.exe" /S "/D=$atlas_dir" ;;
    nsis-uninstall)
      run_wine "$log" "$atlas_dir\\uninstall.exe" /S "_?=$atlas_dir"
      rm -f "$WINEPREFIX/drive_c/CourseAtlas/uninstall.exe"
      rmdir "$WINEPREFIX/drive_c/CourseAtlas" ;;
    inno-install)
      run_wine "$log.run" "$work/CourseReaderSetup.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART \
        "/LOG=$(windows_path "$log")" "/DIR=$app_dir" ;;
    inno-uninstall)
      run_wine "$log.run" "$app_dir\\unins000.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART "/LOG=$(windows_path "$log")"
      finish_uninstall "$WINEPREFIX/drive_c/CourseReader" "$log" ;;
  esac
  [ "$rc" -eq 0 ] || fail "$1 exited with $rc"
}
# records: the names under Applications, sorted, one line.
records() {
  wine reg query "$quenby\\Applications" /reg:32 </dev/null 2>/dev/null | tr -d '\r' |
    sed -n 's/^    \(.*[^ ]\)  *REG_SZ .*/\1/p' | LC_ALL=C sort | paste -sd, || true
}
for first in nsis inno; do
  second=inno
  if [ "$first" = inno ]; then second=nsis; fi
  vendor_step nsis-install
  vendor_step inno-install
  [ "$(records)" = 'Course Atlas,Course Reader' ] || fail "the records after both installs: $(records)"
  vendor_step "$first-uninstall"
  [ -n "$(data_folder_value 32)" ] && echo "$first removed first: DataFolder stays for the other application" \
    || fail "the $first uninstall removed DataFolder while the other application is installed"
  vendor_step "$second-uninstall"
  [ -z "$(data_folder_value 32)" ] && echo "$second removed last: DataFolder is gone" || fail "DataFolder stays after both uninstalls"
  wine reg query 'HKLM\SOFTWARE\Varnholt' /reg:32 </dev/null >/dev/null 2>&1 && fail "the emptied Varnholt key stays"
done
echo "--- a machine set up by 1.2.0: DataFolder there, no records"
wine reg add "$quenby" /v DataFolder /t REG_SZ /d 'C:\users\Public\Documents' /f /reg:32 </dev/null >/dev/null 2>&1
vendor_step inno-install
vendor_step nsis-install
[ "$(records)" = '<earlier applications>,Course Atlas,Course Reader' ] || fail "the records: $(records)"
vendor_step nsis-uninstall
vendor_step inno-uninstall
[ "$(records)" = '<earlier applications>' ] || fail "the records after both uninstalls: $(records)"
[ -n "$(data_folder_value 32)" ] && echo "1.2.0-era DataFolder: kept after both uninstalls" \
  || fail "an uninstall removed a DataFolder from before the records"
wine reg delete 'HKLM\SOFTWARE\Varnholt' /f /reg:32 </dev/null >/dev/null 2>&1 || true

echo "--- the probe Setup in the win32 prefix"
probe_dir=$work/probe
mkdir -p "$probe_dir"
rows=$probe_dir/rows.iss
printf '\xef\xbb\xbf' >"$rows"
expected=()
compared=()
# row WORD COMPARE NAME TAIL [CALLS [REMOVE_WORD]]: a row of the probe, the
# word its Configure must give, and who else is asked the same: COMPARE
# "all" the product DLL (through the installer stand-in, in the ANSI code
# page) and the NSIS plug-in, "nsis" the NSIS plug-in only (UTF-16 input the
# ANSI stand-in cannot pass), "no" nobody.
row() {
  local word=$1 compare=$2 name=$3 tail=$4 calls=${5:-1} removal=${6:--}
  local remove=False
  if [ "$removal" != - ]; then remove=True; fi
  printf "  Row('%s', '%s', %s, %s);\r\n" "${name//\'/\'\'}" "${tail//\'/\'\'}" "$calls" "$remove" >>"$rows"
  expected+=("$word"$'\t'"$removal")
  compared+=("$compare"$'\t'"$name"$'\t'"$tail")
}
long_name=$(printf 'L%.0s' $(seq 240))
mkdir -p "$work/elsewhere"
printf 'theirs' >"$work/elsewhere/index.dat"
ln -s "$work/elsewhere" "$documents/Linked"
mkdir -p "$documents/Folder Named/index.dat"
row written all 'Table Row' 'path=D:\Course*Material'
row written all 'Table Row' '"path=D:\Course Material"'
row no-path-option all 'Table Row' ''
row path-cleared all 'Table Row' 'path=D:\x path='
row path-option-refused all 'Table Row' 'PATH=D:\x'
row app-name-refused all '..\Escape' 'path=D:\x'
row app-name-refused all 'CON' 'path=D:\x'
row data-folder-linked all Linked 'path=D:\x' 1 data-folder-linked
row file-path-too-long all "$long_name" 'path=D:\x'
row file-is-folder all 'Folder Named' 'path=D:\x'
row written nsis 'Курс' 'path=D:\Material'
row path-not-text nsis 'Cyrillic Path' 'path=D:\Курс'
row written no 'Many Calls' 'path=D:\Many*Calls' 1200 removed
compile "$probe_dir/compile.log" "$root/tests/engines/Probe.iss" "/DOutputDir=$(windows_path "$probe_dir")" \
  "/DProbeRows=$(windows_path "$rows")" "/DAdvancedEntrySilentDll=$(windows_path "$inno/AdvancedEntrySilentInno.dll")" \
  "/I$(windows_path "$inno")"
[ "$rc" -eq 0 ] || { fail "ISCC did not compile the probe:"; cat "$probe_dir/compile.log"; }

# The product DLL's word for each row that it can take: the same input
# through the installer stand-in, which makes the folder it is handed.
# And the NSIS plug-in's (Unicode, UTF-16 as here): the NSIS probe of
# tests/engines, built for the row's name, run with the row's arguments (a
# tail quoted as a whole is one argument, which Wine quotes again).
host_words=()
nsis_words=()
for i in "${!compared[@]}"; do
  IFS=$'\t' read -r compare name tail <<<"${compared[$i]}"
  host_words+=("")
  nsis_words+=("")
  [ "$compare" != no ] || continue
  if [ "$compare" = all ]; then
    run_wine "$probe_dir/host-$i.log" "$package/Bin/installer-host.exe" --create-folder \
      --var "<InstallerCommandLine>=\"C:\setup.exe\" $tail" --var "<AppNameForDLL>=$name" AdvancedEntry
    host_words[$i]=$(tr -d '\r' <"$probe_dir/host-$i.log" | sed -n 's/^outcome: \[[^:]*: AdvancedEntry: \([a-z-]*\).*/\1/p' | head -1)
  fi
  nsis=$probe_dir/nsis-$i
  mkdir -p "$nsis"
  printf '\xef\xbb\xbf!define APP_NAME "%s"\n' "$name" >"$nsis/name.nsh"
  makensis -V2 -WX -DUNICODE_INSTALLER -X"!addincludedir $package/Include" -DAPP_FILE="$nsis/name.nsh" \
    -DOUTFILE="$nsis/probe.exe" tests/engines/Probe.nsi
  if [[ $tail == \"*\" ]]; then
    arguments=("${tail:1:${#tail}-2}")
  else
    set -f
    # shellcheck disable=SC2206 # split at blanks, nothing else
    arguments=($tail)
    set +f
  fi
  run_wine "$nsis/run.log" "$nsis/probe.exe" /S "${arguments[@]}"
  if [ -f "$nsis/probe.txt" ]; then
    nsis_words[$i]=$(iconv -f UTF-16LE -t UTF-8 "$nsis/probe.txt" | tr -d '\r' | head -1)
  fi
done
# What the others made goes, so that what follows is the probe's own.
rm -rf "$documents/Table Row" "$documents/Курс" "$documents/Cyrillic Path"

before=$(temp_files)
probe_started=$SECONDS
run_wine "$probe_dir/run.log" "$probe_dir/probe.exe" /VERYSILENT /SUPPRESSMSGBOXES "/LOG=$(windows_path "$probe_dir/probe.log")"
echo "the probe's $((${#expected[@]} + 1199)) calls (${#expected[@]} rows) took $((SECONDS - probe_started)) s"
results=()
cyrillic_folder=
if [ -f "$probe_dir/probe-results.txt" ]; then
  mapfile -t results < <(sed '1s/^\xef\xbb\xbf//' "$probe_dir/probe-results.txt" | tr -d '\r')
fi
for i in "${!expected[@]}"; do
  IFS=$'\t' read -r word removal <<<"${expected[$i]}"
  IFS=$'\t' read -r compare name tail <<<"${compared[$i]}"
  IFS=$'\t' read -r got folder removed <<<"${results[$i]:-}"
  if [ "$name" = 'Курс' ]; then cyrillic_folder=$folder; fi
  label="row $((i + 1)) (\"${name:0:24}\", $tail)"
  echo "$label: ${got:-nothing}${host_words[$i]:+, the product DLL: ${host_words[$i]}}${nsis_words[$i]:+, NSIS: ${nsis_words[$i]}}, removal: ${removed:--}"
  [ "$got" = "$word" ] || fail "$label: expected $word"
  [ "${removed:--}" = "$removal" ] || fail "$label: the removal gave ${removed:-nothing}, expected $removal"
  if [ "$compare" = all ] && [ "${host_words[$i]}" != "$got" ]; then
    fail "$label: the product DLL says ${host_words[$i]:-nothing}"
  fi
  if [ "$compare" != no ] && [ "${nsis_words[$i]}" != "$got" ]; then
    fail "$label: the NSIS plug-in says ${nsis_words[$i]:-nothing}"
  fi
done
[ "$(ls -A "$work/elsewhere")" = index.dat ] && [ "$(cat "$work/elsewhere/index.dat")" = theirs ] \
  && echo "the link: nothing made, written or removed through it" || fail "something changed through the link: $(ls -A "$work/elsewhere")"
[ ! -e "$WINEPREFIX/drive_c/users/Public/Escape" ] || fail "the refused name made a folder"
[ "$cyrillic_folder" = 'C:\users\Public\Documents\Курс' ] || fail "the Cyrillic name's folder: ${cyrillic_folder:-none}"
same_bytes "$documents/Курс/index.dat" $'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Material\r\n' "index.dat of Курс"
[ ! -e "$documents/Many Calls" ] || fail "the removal left the data folder of the 1,200 calls"
[ "$(temp_files)" = "$before" ] && echo "%TEMP%: as before the probe" || { fail "the probe left files in %TEMP%:"; diff <(echo "$before") <(temp_files) || true; }

stop_all
prefixes=()
start_prefix "$work/prefix64" win64
examples
mode64=1 example "$work/CourseReaderSetup64.exe" example-64-bit-mode written 'path=D:\Course*Material'
stop_all
prefixes=()

echo "test-inno.sh took $((SECONDS - started)) s"
if [ "$failed" -eq 0 ]; then
  rm -rf "$work/prefix32" "$work/prefix64"
  echo "Inno Setup: all passed"
else
  echo "the prefixes stay for a look: $work/prefix32 $work/prefix64"
fi
exit $failed
