#!/usr/bin/env bash
# The size of every shipped DLL and its LZMA-compressed size (what an
# installer carries: xz --format=lzma -9, as NSIS's and Inno Setup's LZMA
# compression roughly do), as the table of docs/BUILDING.md between the
# lines "<!-- dll-sizes ... -->" and "<!-- /dll-sizes -->".
#   scripts/dll-sizes.sh [--check] [BUILD] [--doc DOC] [--x64 DIR]
# Without --check it writes the table into DOC; with --check it compares and
# fails, showing the difference, when DOC says other figures than the build
# (a figure edited by hand, or a build that changed). BUILD is the win32
# build (default build/win32); the x64 reader comes from DIR, by default the
# folder the build's tests take it from (ADVANCEDENTRYSILENT_READER_X64_BIN,
# build/win64/bin); DOC defaults to docs/BUILDING.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
build=$root/build/win32
doc=$root/docs/BUILDING.md
x64=""
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --doc) doc=${2:?}; shift ;;
    --x64) x64=${2:?}; shift ;;
    *) build=$1 ;;
  esac
  shift
done
if [ -z "$x64" ]; then
  x64=$(sed -n 's/^ADVANCEDENTRYSILENT_READER_X64_BIN:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  x64=${x64:-$root/build/win64/bin}
fi

# 124416 -> 124,416
grouped() {
  sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta' <<<"$1"
}

row() {
  local dll=$1 what=$2
  [ -f "$dll" ] || { echo "dll-sizes.sh: $dll is not built" >&2; exit 2; }
  local size lzma
  size=$(stat -c %s "$dll")
  lzma=$(xz --format=lzma -9 -c "$dll" | wc -c)
  printf '| %s | %s | %s | %s |\n' "$(basename "$dll")" "$what" "$(grouped "$size")" "$(grouped "$lzma")"
}

table() {
  echo "| DLL | Build | Bytes | LZMA-compressed bytes |"
  echo "|---|---|---|---|"
  row "$build/bin/AdvancedEntrySilent.dll" "x86, the product DLL"
  row "$build/bin/nsis/x86-ansi/AdvancedEntrySilentNsis.dll" "x86, NSIS x86-ansi"
  row "$build/bin/nsis/x86-unicode/AdvancedEntrySilentNsis.dll" "x86, NSIS x86-unicode"
  row "$build/bin/inno/AdvancedEntrySilentInno.dll" "x86, the Inno Setup companion"
  row "$build/bin/AdvancedEntrySilentMsi.dll" "x86, the Windows Installer custom actions"
  row "$build/bin/AdvancedEntrySilentReader.dll" "x86, the reader"
  row "$x64/AdvancedEntrySilentReader.dll" "x64, the reader"
}

generated=$(table)
grep -q '^<!-- dll-sizes' "$doc" && grep -q '^<!-- /dll-sizes' "$doc" ||
  { echo "dll-sizes.sh: $doc has no <!-- dll-sizes --> ... <!-- /dll-sizes --> section" >&2; exit 2; }
current=$(awk '/^<!-- \/dll-sizes/ {on = 0} on {print} /^<!-- dll-sizes/ {on = 1}' "$doc")

if [ "$check" -eq 1 ]; then
  if [ "$current" = "$generated" ]; then
    echo "dll-sizes: $doc matches the build"
    exit 0
  fi
  echo "dll-sizes: $doc does not match the build (run scripts/dll-sizes.sh):"
  diff <(echo "$current") <(echo "$generated") || true
  exit 1
fi
awk -v table="$generated" '
  /^<!-- dll-sizes/ {print; print table; skip = 1; next}
  /^<!-- \/dll-sizes/ {skip = 0}
  !skip {print}' "$doc" >"$doc.tmp"
mv "$doc.tmp" "$doc"
echo "dll-sizes: wrote the table into $doc"
