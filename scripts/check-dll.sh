#!/usr/bin/env bash
# Checks the built plug-in: its export table must be exactly AdvancedEntry at
# ordinal 1 and EntryPoint0 at ordinal 2, undecorated, and it may import only
# Windows' own DLLs, so that it loads on a clean machine.
# usage: check-dll.sh PATH/AdvancedEntrySilent.dll
set -euo pipefail
dll=${1:?usage: check-dll.sh DLL}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
dump=$("$objdump" -p "$dll")
failed=0

base=$(awk '/Export Address Table -- Ordinal Base/ {print $NF; exit}' <<<"$dump")
exports=$(awk -v base="$base" '
  /^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
  on && /^[[:space:]]*$/ {exit}
  on { gsub(/[][]/, " "); printf "%d %s\n", $1 + base, $2 }' <<<"$dump")
expected_exports=$'1 AdvancedEntry\n2 EntryPoint0'
if [ "$exports" = "$expected_exports" ]; then
  echo "exports: ok ($(tr '\n' ' ' <<<"$exports"))"
else
  echo "exports: expected"; echo "$expected_exports"; echo "but found"; echo "$exports"
  failed=1
fi

address_entries=$(awk '/Export Address Table -- Ordinal Base/ {on = 1; next}
  on && /^[[:space:]]*$/ {exit} on {n++} END {print n + 0}' <<<"$dump")
if [ "$address_entries" != 2 ]; then
  echo "exports: $address_entries entries in the address table, expected 2 (no export by ordinal only)"
  failed=1
fi

allowed='^(KERNEL32|ADVAPI32|SHELL32|msvcrt)\.dll$'
imports=$(awk '/DLL Name:/ {print $3}' <<<"$dump")
bad=$(grep -viE "$allowed" <<<"$imports" || true)
if [ -z "$bad" ]; then
  echo "imports: ok ($(tr '\n' ' ' <<<"$imports"))"
else
  echo "imports: not a Windows system DLL: $bad"
  failed=1
fi

echo "size: $(stat -c %s "$dll") bytes"
exit $failed
