#!/usr/bin/env bash
# The size of every shipped DLL and its LZMA-compressed size (what an
# installer carries: xz --format=lzma -9, as NSIS's and Inno Setup's LZMA
# compression roughly do), as the table of docs/BUILDING.md between the
# lines "<!-- dll-sizes ... -->" and "<!-- /dll-sizes -->".
#   scripts/dll-sizes.sh [--check] [BUILD] [--doc DOC]
# Without --check it writes the table into DOC; with --check it compares and
# fails, showing the difference, when DOC says other figures than the build
# (a figure edited by hand, or a build that changed). BUILD is the win32
# build (default build/win32): the DLLs are the ones of its list of shipped
# DLLs (BUILD/shipped-dlls.txt, from cmake/ShippedDlls.cmake), the x64 reader
# the win64 build's that the list names; DOC defaults to docs/BUILDING.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
build=$root/build/win32
doc=$root/docs/BUILDING.md
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --doc) doc=${2:?}; shift ;;
    *) build=$1 ;;
  esac
  shift
done
list=$build/shipped-dlls.txt
[ -f "$list" ] || { echo "dll-sizes.sh: $list is missing (configure the build first)" >&2; exit 2; }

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
  local file what
  while IFS=$'\t' read -r _ _ _ file _ _ _ _ _ _ what; do
    row "$file" "$what"
  done < <(grep -v '^#' "$list")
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
