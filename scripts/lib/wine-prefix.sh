# Shell helpers for the scripts that run installers under Wine in prefixes
# of their own (test-nsis.sh, test-msi.sh). Sourced, not run. The script sets
# `work` (a folder of its own) before calling them; they set `failed` (0 or
# 1), `WINEPREFIX`, `WINEARCH`, `documents` (the prefix's
# C:\users\Public\Documents) and `rc`.

failed=0
# fail TEXT...: notes a failure and goes on.
fail() { echo "FAILED: $*"; failed=1; }

# Every prefix whose server was started, for the cleanup.
prefixes=()
stop_all() {
  local prefix
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1 || true
  done
  prefixes=()
}
trap stop_all EXIT

# start_prefix DIR win32|win64: a fresh prefix with its server running.
# Ends the script when wineserver or wineboot fails: nothing after it would
# mean anything.
start_prefix() {
  export WINEPREFIX=$1 WINEARCH=$2
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  prefixes+=("$WINEPREFIX")
  local rc=0
  wineserver -p </dev/null >/dev/null 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then echo "FAILED: wineserver -p for $WINEPREFIX exited with $rc"; exit 1; fi
  wineboot </dev/null >"$WINEPREFIX.wineboot.log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then echo "FAILED: wineboot for $WINEPREFIX exited with $rc"; cat "$WINEPREFIX.wineboot.log"; exit 1; fi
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

# data_folder_value 32|64: DataFolder under HKLM\SOFTWARE\Varnholt\Quenby in
# that registry view, or "" when there is none.
data_folder_value() {
  local out=$work/reg-query.txt
  wine reg query 'HKLM\SOFTWARE\Varnholt\Quenby' /v DataFolder "/reg:$1" </dev/null >"$out" 2>/dev/null || true
  tr -d '\r' <"$out" | sed -n 's/^ *DataFolder *REG_SZ *//p'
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
  [ -f "$1" ] && tr -d '\r' <"$1" | grep -qxF -- "$2"
}
