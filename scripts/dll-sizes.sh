#!/usr/bin/env bash
# The size of every shipped DLL and its LZMA-compressed size (what an
# installer carries: xz --format=lzma -9, as NSIS's and Inno Setup's LZMA
# compression roughly do), as the table of docs/BUILDING.md between the
# lines "<!-- dll-sizes: begin -->" and "<!-- dll-sizes: end -->".
#   scripts/dll-sizes.sh [--check] [WIN32_BUILD [WIN64_BUILD]]
# Without --check it writes the table into the document; with --check it
# compares and fails, showing the difference, when the document says other
# figures than the build (a figure edited by hand, or a build that changed).
# The builds default to build/win32 and build/win64; DOC=... names another
# copy of the document.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
win32=${1:-$root/build/win32}
win64=${2:-$root/build/win64}
doc=${DOC:-$root/docs/BUILDING.md}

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
  printf '| %s | %s | %s bytes (%s KB) | %s bytes (%s KB) |\n' "$(basename "$dll")" "$what" \
    "$(grouped "$size")" "$(( (size + 1023) / 1024 ))" "$(grouped "$lzma")" "$(( (lzma + 1023) / 1024 ))"
}

table() {
  echo "| DLL | Build | Size | LZMA-compressed |"
  echo "|---|---|---|---|"
  row "$win32/bin/AdvancedEntrySilent.dll" "x86, the product DLL"
  row "$win32/bin/nsis/x86-ansi/AdvancedEntrySilentNsis.dll" "x86, NSIS x86-ansi"
  row "$win32/bin/nsis/x86-unicode/AdvancedEntrySilentNsis.dll" "x86, NSIS x86-unicode"
  row "$win32/bin/AdvancedEntrySilentReader.dll" "x86, the reader"
  row "$win64/bin/AdvancedEntrySilentReader.dll" "x64, the reader"
}

generated=$(table)
begin='<!-- dll-sizes: begin -->'
end='<!-- dll-sizes: end -->'
grep -qxF "$begin" "$doc" && grep -qxF "$end" "$doc" || { echo "dll-sizes.sh: $doc has no $begin ... $end section" >&2; exit 2; }
current=$(awk -v b="$begin" -v e="$end" '$0 == e {on = 0} on {print} $0 == b {on = 1}' "$doc")

if [ "$check" -eq 1 ]; then
  if [ "$current" = "$generated" ]; then
    echo "dll-sizes: $doc matches the build"
    exit 0
  fi
  echo "dll-sizes: $doc does not match the build (run scripts/dll-sizes.sh):"
  diff <(echo "$current") <(echo "$generated") || true
  exit 1
fi
awk -v b="$begin" -v e="$end" -v table="$generated" '
  $0 == b {print; print table; skip = 1; next}
  $0 == e {skip = 0}
  !skip {print}' "$doc" >"$doc.tmp"
mv "$doc.tmp" "$doc"
echo "dll-sizes: wrote the table into $doc"
