# Shell helpers for the scripts that build installers and run them silently
# under Wine (test-nsis.sh, test-inno.sh, test-msi.sh). Sourced from the repository's top
# folder; they use $work (the script's folder in build/) and set $failed,
# $rc, $documents.

# installer_test_setup NAME [PACKAGE]: $package, the unpacked release folder
# (default: the one scripts/release.sh left in build/release/package); $work,
# build/NAME, emptied; code page 1252 and a UTF-8 locale, so that Wine passes
# and makes non-ASCII names; Wine's quiet environment.
installer_test_setup() {
  if [ $# -ge 2 ]; then
    package=$(realpath "$2")
  else
    package=$(realpath build/release/package/AdvancedEntrySilent-*-win32)
  fi
  work=$(pwd)/build/$1
  rm -rf "$work"
  mkdir -p "$work"
  bash tests/support/make-locales.sh "$work/locales" de_DE.UTF-8
  export LOCPATH=$work/locales LC_ALL=de_DE.UTF-8
  export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d'
}

failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Every prefix whose server was started, for the cleanup.
prefixes=()
stop_all() {
  local prefix
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1 || true
  done
}
trap stop_all EXIT

# start_prefix DIR win32|win64: a fresh prefix with its server running.
# Ends the script when wineserver or wineboot fails: nothing after it would
# mean anything. Wine 8 now and then fails to make a new 64-bit prefix
# ("could not load kernel32.dll, status c0000135", wineboot exit 53, seen
# once in a CI run and not again in the same run by hand): the prefix is
# then made once more from nothing before that counts as a failure.
start_prefix() {
  export WINEPREFIX=$1 WINEARCH=$2
  prefixes+=("$WINEPREFIX")
  local rc attempt
  for attempt in 1 2; do
    rc=0
    wineserver -k </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || rc=$?
    if [ "$rc" -ne 0 ]; then echo "FAILED: wineserver -p for $WINEPREFIX exited with $rc"; exit 1; fi
    wineboot </dev/null >"$WINEPREFIX.wineboot.log" 2>&1 || rc=$?
    [ "$rc" -ne 0 ] || break
    echo "note: wineboot for $WINEPREFIX exited with $rc (attempt $attempt):"; cat "$WINEPREFIX.wineboot.log"
  done
  if [ "$rc" -ne 0 ]; then echo "FAILED: wineboot for $WINEPREFIX exited with $rc"; exit 1; fi
  if [ "$WINEARCH" = win64 ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
    echo "FAILED: $WINEPREFIX is no 64-bit prefix"; exit 1
  fi
  documents=$WINEPREFIX/drive_c/users/Public/Documents
  mkdir -p "$documents"
}

# run_wine LOG PROGRAM ARGUMENT...: runs it, its output to LOG; sets rc.
run_wine() {
  local log=$1
  shift
  rc=0
  timeout 120 wine "$@" </dev/null >"$log" 2>&1 || rc=$?
}

# The files in the prefix's temporary folders (the user's %TEMP% and Windows').
temp_files() {
  find "$WINEPREFIX/drive_c/windows/temp" "$WINEPREFIX/drive_c/users" -mindepth 1 \
    \( -path "$WINEPREFIX/drive_c/users/*/Temp/*" -o -path "$WINEPREFIX/drive_c/users/*/AppData/Local/Temp/*" \
       -o -path "$WINEPREFIX/drive_c/windows/temp/*" \) -print 2>/dev/null | sort
}

# data_folder_value 32|64: DataFolder under HKLM\SOFTWARE\Varnholt\Quenby in
# that registry view, or "" when there is none.
data_folder_value() {
  local out=$work/reg-query.txt
  wine reg query 'HKLM\SOFTWARE\Varnholt\Quenby' /v DataFolder "/reg:$1" </dev/null >"$out" 2>/dev/null || true
  tr -d '\r' <"$out" | sed -n 's/^ *DataFolder *REG_SZ *//p'
}

# check_data_folder_stored: DataFolder holds the common documents folder in
# the 32-bit registry view and, in a 64-bit prefix, is not in the 64-bit one.
check_data_folder_stored() {
  local stored
  stored=$(data_folder_value 32)
  [ "$stored" = 'C:\users\Public\Documents' ] || fail "DataFolder in the 32-bit view: ${stored:-missing}"
  if [ "$WINEARCH" = win64 ]; then
    [ -z "$(data_folder_value 64)" ] || fail "DataFolder is in the 64-bit view as well"
    echo "DataFolder: $stored (32-bit view only)"
  else
    echo "DataFolder: $stored"
  fi
}

# same_bytes FILE EXPECTED WHAT
same_bytes() {
  if [ -f "$1" ] && cmp -s "$1" <(printf '%s' "$2"); then
    echo "$3: the expected $(stat -c %s "$1") bytes"
  else
    fail "$3: missing or other bytes ($1)"
    if [ -f "$1" ]; then od -c "$1"; fi
  fi
}

# has_line FILE LINE: FILE (CR LF lines) holds LINE.
has_line() {
  # grep reads to the end (no -q): one that stopped at the match would end tr
  # with SIGPIPE on a large log, and pipefail would take that for no match.
  [ -f "$1" ] && tr -d '\r' <"$1" | grep -xF -- "$2" >/dev/null
}

