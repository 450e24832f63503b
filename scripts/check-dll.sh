#!/usr/bin/env bash
# Checks the built plug-in: its export table must be exactly AdvancedEntry at
# ordinal 1 and EntryPoint0 at ordinal 2, undecorated; it may import (also
# delay-load) only Windows' own DLLs, so that it loads on a clean machine; it
# must hold no thread runtime that keeps something per load: no winpthreads
# (imported, or linked in as the link map NAME.dll.map beside it shows), no
# emulated TLS, no TlsAlloc imported without TlsFree, none of the runtime's
# members that src/Runtime replaces; its size (without an Authenticode
# signature) must be within its budget (DLL_MAX_BYTES: each shipped DLL's is
# on its line in cmake/ShippedDlls.cmake, which the build's ctest entries and
# the release pass here; 192 KB when none is given);
# and its code must hold SSE2 byte compares (pcmpeqb, pmovmskb, psadbw: the
# SSE2 paths of the string tools that the fuzzers run), not only their
# portable fallbacks.
# Exports and imports come from llvm-readobj's structured listing
# (--coff-exports --coff-imports): one "Export {" block per export with its
# Ordinal and Name lines (no Name line for an export by ordinal only), one
# "Import {" or "DelayImport {" block per imported DLL.
# usage: check-dll.sh PATH/AdvancedEntrySilent.dll
#   READOBJ=...           the llvm-readobj to use (default llvm-readobj-14, else llvm-readobj)
#   DLL_MAX_BYTES=...     its size budget in bytes (default 196608)
#   DLL_MAP=...           the link map (default NAME.dll.map beside the DLL; none: not read)
#   DLL_EXPORTS=...       other exports, "ORDINAL NAME" lines (another DLL of the project)
#   DLL_DEF=...           or the .def file that names them ("NAME[ = INTERNAL] @ORDINAL" lines)
#   OBJDUMP=...           the llvm-objdump to use (default llvm-objdump-14, else llvm-objdump)
#   DLL_SSE2=none         for a DLL that does not link the string tools (the reader)
#   DLL_MORE_IMPORTS=...  more Windows DLLs it may import, "|"-separated base names (msi)
set -euo pipefail
dll=${1:?usage: check-dll.sh DLL}
readobj=${READOBJ:-$(command -v llvm-readobj-14 || command -v llvm-readobj || echo llvm-readobj-14)}
listing=$("$readobj" --file-headers --coff-exports --coff-imports "$dll")
max_bytes=${DLL_MAX_BYTES:-196608}
failed=0

# "ORDINAL NAME" per export, NAME "-" for an export by ordinal only.
exports=$(awk '
  /^Export \{/ {on = 1; ordinal = ""; name = "-"; next}
  on && /^  Ordinal: / {ordinal = $2}
  on && /^  Name: / {name = $2}
  on && /^\}/ {print ordinal, name; on = 0}' <<<"$listing")
if [ -n "${DLL_DEF:-}" ]; then
  DLL_EXPORTS=$(sed -n 's/^ *\([A-Za-z0-9_]*\)\( *= *[A-Za-z0-9_@]*\)\{0,1\} *@\([0-9]*\).*/\3 \1/p' "$DLL_DEF" | tr -d '\r')
fi
expected_exports=${DLL_EXPORTS:-$'1 AdvancedEntry\n2 EntryPoint0'}
if [ "$exports" = "$expected_exports" ]; then
  echo "exports: ok ($(tr '\n' ' ' <<<"$exports"))"
else
  echo "exports: expected"; echo "$expected_exports"; echo "but found"; echo "${exports:-(none)}"
  failed=1
fi

allowed="^(KERNEL32|ADVAPI32|SHELL32|msvcrt${DLL_MORE_IMPORTS:+|$DLL_MORE_IMPORTS})\.dll\$"
imports=$(awk '
  /^(Import|DelayImport) \{/ {on = 1; next}
  on && /^  Name: / {print $2; on = 0}' <<<"$listing")
bad=$(grep -viE "$allowed" <<<"$imports" || true)
if [ -z "$imports" ]; then
  echo "imports: none found"
  failed=1
elif [ -z "$bad" ]; then
  echo "imports: ok ($(tr '\n' ' ' <<<"$imports"))"
else
  echo "imports: not a Windows system DLL: $(tr '\n' ' ' <<<"$bad")"
  failed=1
fi

# The thread runtime. Imported functions as "DLL FUNCTION" lines.
imported=$(awk '
  /^(Import|DelayImport) \{/ {on = 1; next}
  on && /^  Name: / {dll = $2}
  on && /^  Symbol: / {print dll, $2}
  on && /^\}/ {on = 0}' <<<"$listing")
thread_faults=()
if grep -qiE '^(libwinpthread|pthread)' <<<"$imports"; then
  thread_faults+=("imports winpthreads")
fi
if grep -qiE '^KERNEL32\.dll TlsAlloc$' <<<"$imported" && ! grep -qiE '^KERNEL32\.dll TlsFree$' <<<"$imported"; then
  thread_faults+=("imports TlsAlloc without TlsFree (a TLS index kept per load)")
fi
map=${DLL_MAP:-$dll.map}
if [ "$map" != none ] && [ -f "$map" ]; then
  members=$(grep -oE '[^ /()]+\.a\([^ ()]+\.o\)' "$map" | sort -u || true)
  linked=$(grep -E '^(libwinpthread|libpthread)[^(]*\.a\(|^libgcc_eh\.a\(emutls\.o\)|^libstdc\+\+\.a\((eh_alloc|eh_globals|functexcept|vterminate)\.o\)' <<<"$members" || true)
  if [ -n "$linked" ]; then
    thread_faults+=("links $(tr '\n' ' ' <<<"$linked")(winpthreads, emulated TLS, or a runtime member that src/Runtime replaces)")
  fi
  map_note="link map $(basename "$map")"
else
  map_note="imports only, no link map"
fi
if [ ${#thread_faults[@]} -eq 0 ]; then
  echo "thread runtime: ok ($map_note)"
else
  for fault in "${thread_faults[@]}"; do echo "thread runtime: $fault"; done
  failed=1
fi

objdump=${OBJDUMP:-$(command -v llvm-objdump-14 || command -v llvm-objdump || echo llvm-objdump-14)}
sse2=$("$objdump" -d "$dll" | grep -cE '\s(pcmpeqb|pmovmskb|psadbw)\s' || true)
if [ "${DLL_SSE2:-required}" = none ]; then
  echo "sse2: not checked (a DLL without the string tools)"
elif [ "$sse2" -gt 0 ]; then
  echo "sse2: ok ($sse2 SSE2 byte compares)"
else
  echo "sse2: no SSE2 byte compare in the code: built without SSE2?"
  failed=1
fi

# The size without an Authenticode signature (the certificate table at the
# file's end), which depends on the publisher's certificate chain, not on
# the code.
size=$(stat -c %s "$dll")
signature=$(awk '/^ *CertificateTableSize: / {print $2; exit}' <<<"$listing")
signature=$((${signature:-0}))
size=$((size - signature))
signed_note=""
[ "$signature" -eq 0 ] || signed_note=" without its $signature-byte signature"
if [ "$size" -le "$max_bytes" ]; then
  echo "size: ok ($size bytes$signed_note, limit $max_bytes)"
else
  echo "size: $size bytes$signed_note, more than the limit of $max_bytes"
  failed=1
fi
exit $failed
