#!/usr/bin/env bash
# Checks the built plug-in: its export table must be exactly AdvancedEntry at
# ordinal 1 and EntryPoint0 at ordinal 2, undecorated; it may import (also
# delay-load) only Windows' own DLLs, so that it loads on a clean machine; it
# must hold no C++ runtime, as its import table, its sections and the link map
# NAME.dll.map beside it (GNU ld's or lld's) show: no member of libstdc++,
# libsupc++, libgcc_eh or winpthreads, no unwind tables or personality, no
# TLS, no TlsAlloc, FlsAlloc or CreateSemaphore* import, no static
# constructors; its size (without an Authenticode
# signature) must be within its budget (DLL_MAX_BYTES: each shipped DLL's is
# on its line in cmake/ShippedDlls.cmake, which the build's ctest entries and
# the release pass here; 192 KB when none is given), and so its LZMA-compressed
# size where it has a budget for that (DLL_MAX_LZMA_BYTES);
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
#   DLL_MAX_LZMA_BYTES=...  its budget for the bytes xz --format=lzma -9 makes of it (default: none)
#   DLL_MAP=...           the link map (default NAME.dll.map beside the DLL; none: not read)
#   DLL_EXPORTS=...       other exports, "ORDINAL NAME" lines (another DLL of the project)
#   DLL_DEF=...           or the .def file that names them ("NAME[ = INTERNAL] @ORDINAL" lines)
#   OBJDUMP=...           the llvm-objdump to use (default llvm-objdump-14, else llvm-objdump)
#   DLL_SSE2=none         for a DLL that does not link the string tools (the reader)
#   DLL_MORE_IMPORTS=...  more Windows DLLs it may import, "|"-separated base names (msi)
#   DLL_THREAD_IMPORTS=...  of TlsAlloc, FlsAlloc, CreateSemaphore*: the ones it may import, "|"-separated
#   DLL_RUNTIME_ARCHIVES=...  the runtime's archives whose members an lld map names
#                         (default: libstdc++.a, libsupc++.a, libgcc_eh.a and libwinpthread.a
#                         of the MinGW-w64 GCC for the DLL's machine)
#   DLL_LIBGCC=...        libgcc.a, whose members' unwind tables are allowed (default: that GCC's)
#   AR=...                the llvm-ar to list them with (default llvm-ar-14, else llvm-ar)
set -euo pipefail
dll=${1:?usage: check-dll.sh DLL}
readobj=${READOBJ:-$(command -v llvm-readobj-14 || command -v llvm-readobj || echo llvm-readobj-14)}
listing=$("$readobj" --file-headers --sections --coff-exports --coff-imports "$dll")
ar=${AR:-$(command -v llvm-ar-14 || command -v llvm-ar || echo llvm-ar-14)}
max_bytes=${DLL_MAX_BYTES:-196608}
failed=0

# "ORDINAL NAME" per export, NAME "-" for an export by ordinal only; lld's
# empty slot at ordinal 0 is no export.
exports=$(awk '
  /^Export \{/ {on = 1; ordinal = ""; name = "-"; next}
  on && /^  Ordinal: / {ordinal = $2}
  on && /^  Name: / {name = $2}
  on && /^\}/ {if (ordinal != 0 || (name != "-" && name != "")) print ordinal, name; on = 0}' <<<"$listing")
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

# No C++ runtime: nothing of libstdc++, libsupc++, libgcc_eh (the unwinder,
# emulated TLS) or winpthreads linked, no unwind tables or personality, no
# TLS, no static constructors, none of the imports a runtime keeps a
# per-thread or per-load resource with. libgcc.a's arithmetic and
# stack-probe helpers and the import libraries are fine.
# Imported functions as "DLL FUNCTION" lines.
imported=$(awk '
  /^(Import|DelayImport) \{/ {on = 1; next}
  on && /^  Name: / {dll = $2}
  on && /^  Symbol: / {print dll, $2}
  on && /^\}/ {on = 0}' <<<"$listing")
# The image's sections as "NAME VIRTUALSIZE" lines (lld cuts a stripped
# image's long names to 8 characters: .eh_fram, .gcc_exc).
sections=$(awk '
  /^    Name: / {name = $2}
  /^    VirtualSize: / {print name, $2}' <<<"$listing")
# The link map's input sections as "SECTION BYTES FILE" lines, from either
# format: GNU ld's memory map (" .text 0xADDRESS 0xSIZE FILE", a long section
# name alone on its line with the rest on the next) or lld's -Map
# ("ADDRESS SIZE ALIGN FILE:(SECTION)", hexadecimal without 0x; an archive
# member is named without its archive).
map=${DLL_MAP:-$dll.map}
records=
if [ "$map" != none ] && [ -f "$map" ]; then
  records=$(awk '
    function num(text,   i, n, digit) {
      text = tolower(text); sub(/^0x/, "", text); n = 0
      for (i = 1; i <= length(text); i++) {
        digit = index("0123456789abcdef", substr(text, i, 1))
        if (!digit) break
        n = n * 16 + digit - 1
      }
      return n
    }
    /^Address +Size +Align +Out +In +Symbol/ {lld = 1; next}
    lld {
      if (NF == 4 && $4 ~ /:\([^()]*\)$/) {
        file = $4; section = $4
        sub(/:\([^()]*\)$/, "", file); sub(/^.*:\(/, "", section); sub(/\)$/, "", section)
        print section, num($2), file
      }
      next
    }
    /^Linker script and memory map/ {memory = 1; next}
    !memory {next}
    pending != "" {
      if ($1 ~ /^0x/ && $2 ~ /^0x/ && NF >= 3) print pending, num($2), $3
      pending = ""; next
    }
    /^ \.[^ ]+$/ {pending = $1; next}
    /^ \.[^ ]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +[^ ]/ {print $1, num($3), $4}' "$map")
  map_note="link map $(basename "$map")"
fi
# present PATTERN: the records whose section matches PATTERN and holds bytes,
# as "FILE (SECTION)" words.
present() {
  awk -v pattern="$1" '$1 ~ pattern && $2 > 0 {print $3 "(" $1 ")"}' <<<"$records" | sort -u
}
words() { tr '\n' ' ' <<<"$1" | sed 's/ $//'; }
# report NAME FAULT-TEXT OK-TEXT: one line, a failure when FAULT-TEXT is set.
report() {
  if [ -n "$2" ]; then
    echo "$1: $2"
    failed=1
  else
    echo "$1: ok ($3)"
  fi
}

# The runtime's archives. GNU ld names a member as ARCHIVE(MEMBER); lld
# names the member alone, so lld's names are looked up in the archives'
# member lists (the toolchain's for the DLL's machine, or DLL_RUNTIME_ARCHIVES).
if [ -n "$records" ]; then
  case "$(awk '/^  Machine: / {print $2; exit}' <<<"$listing")" in
    IMAGE_FILE_MACHINE_AMD64) triple=x86_64-w64-mingw32 ;;
    *) triple=i686-w64-mingw32 ;;
  esac
  if [ -z "${DLL_RUNTIME_ARCHIVES:-}" ]; then
    gcc_driver=$(command -v "$triple-g++-posix" || command -v "$triple-g++-win32" || echo "$triple-g++")
    for archive in libstdc++.a libsupc++.a libgcc_eh.a libwinpthread.a; do
      DLL_RUNTIME_ARCHIVES+="$("$gcc_driver" -print-file-name=$archive 2>/dev/null || true) "
    done
  fi
  libgcc=${DLL_LIBGCC:-$("$gcc_driver" -print-libgcc-file-name 2>/dev/null || true)}
  libgcc_members=$([ ! -f "$libgcc" ] || "$ar" t "$libgcc")
  runtime_members=$(for archive in $DLL_RUNTIME_ARCHIVES; do
    [ -f "$archive" ] && "$ar" t "$archive" | sed "s|\$| $(basename "$archive")|"
  done | sort -u || true)
  named=$(grep -oE '[^ /()]*lib(stdc\+\+|supc\+\+|gcc_eh|winpthread|pthread)[^ /()]*\.a\([^ ()]+\)' "$map" | sed 's|.*/||' | sort -u || true)
  bare=$(awk '$3 !~ /[\/()]/ {print $3}' <<<"$records" | sort -u |
         awk 'NR == FNR {archive[$1] = $2; next} $1 in archive {print archive[$1] "(" $1 ")"}' <(echo "$runtime_members") -)
  linked=$(printf '%s\n%s\n' "$named" "$bare" | grep -v '^$' | sort -u || true)
  count=$(grep -c . <<<"$linked" || true)
  report "runtime archives" "${linked:+links $count members of the C++ runtime: $(head -n 8 <<<"$linked" | tr '\n' ' ')$([ "$count" -le 8 ] || echo "...")}" \
    "no member of libstdc++, libsupc++, libgcc_eh or winpthreads in the $map_note"
else
  echo "runtime archives: not checked (no link map)"
fi

# Unwind tables: none from an input but libgcc.a's helpers (whose .eh_frame
# GNU ld keeps with them, and nothing registers); without a map, none in the
# image.
unwind_inputs=$(present '^\.(eh_frame|gcc_except_table)' |
                grep -vE '(^|/)libgcc\.a\(' | grep -vxFf <(sed 's/$/(.eh_frame)/' <<<"${libgcc_members:-}") || true)
unwind_sections=
if [ -z "$records" ]; then
  unwind_sections=$(awk '$1 ~ /^\.(eh_fram|gcc_exc)/ && $2 != "0x0" {print $1}' <<<"$sections")
fi
unwind_symbols=$({ [ -z "$records" ] || grep -oE '(^|[^A-Za-z0-9])_*(_Unwind_[A-Za-z_]+|_gxx_personality_[a-z0-9]+)' "$map";
                   awk '{print " " $2}' <<<"$imported" | grep -oE '(^|[^A-Za-z0-9])_*(_Unwind_[A-Za-z_]+|_gxx_personality_[a-z0-9]+)'; } |
                 sed 's/^[^_]//' | sort -u || true)
unwind_fault=
[ -z "$unwind_sections" ] || unwind_fault+="sections $(words "$unwind_sections") in the image; "
[ -z "$unwind_inputs" ] || unwind_fault+="from $(head -n 4 <<<"$unwind_inputs" | tr '\n' ' ')$([ "$(wc -l <<<"$unwind_inputs")" -le 4 ] || echo '... '); "
[ -z "$unwind_symbols" ] || unwind_fault+="symbols $(head -n 6 <<<"$unwind_symbols" | tr '\n' ' ')"
report "unwind tables" "${unwind_fault%; }" "no .eh_frame or .gcc_except_table${records:+ except libgcc.a helpers}, no _Unwind_* or __gxx_personality_*${records:+ in the $map_note}"

# Thread-local storage: no .tls section, no TLS directory.
tls_rva=$(awk '/^ *TLSTableRVA: / {print $2; exit}' <<<"$listing")
tls_fault=
grep -qE '^\.tls ' <<<"$sections" && tls_fault+="a .tls section; "
[ "$((${tls_rva:-0}))" -eq 0 ] || tls_fault+="a TLS directory at $tls_rva"
report "tls" "${tls_fault%; }" "no .tls section, no TLS directory"

# Imports that keep a per-thread or per-load resource: a TLS or fiber-local
# index, the semaphores of a runtime's locks, winpthreads. DLL_THREAD_IMPORTS:
# the ones a DLL is known to need, "|"-separated (none does).
thread_imports=$(awk '{print $2}' <<<"$imported" | grep -xE 'TlsAlloc|FlsAlloc|CreateSemaphore(A|W|ExA|ExW)' |
                 grep -vxE "${DLL_THREAD_IMPORTS:-^\$}" | sort -u || true)
grep -qiE '^(libwinpthread|pthread)' <<<"$imports" && thread_imports+=" $(grep -iE '^(libwinpthread|pthread)' <<<"$imports" | tr '\n' ' ')"
report "thread imports" "${thread_imports:+imports $(words "$thread_imports")}" "no TlsAlloc, FlsAlloc, CreateSemaphore*, winpthreads"

# Static constructors: no .ctors or .init_array bytes from any input (the
# start-up files' .ctors entry registers the unwinder's frames).
if [ -n "$records" ]; then
  constructors=$(present '^\.(ctors|init_array)(\.|$)')
  report "static constructors" "${constructors:+from $(words "$constructors")}" "no .ctors or .init_array in the $map_note"
else
  echo "static constructors: not checked (no link map)"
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
# What an installer carries: the DLL compressed as NSIS's and Inno Setup's
# LZMA roughly do (the table of docs/BUILDING.md shows the same figure).
if [ -n "${DLL_MAX_LZMA_BYTES:-}" ]; then
  lzma=$(xz --format=lzma -9 -c "$dll" | wc -c)
  if [ "$lzma" -le "$DLL_MAX_LZMA_BYTES" ]; then
    echo "lzma size: ok ($lzma bytes, limit $DLL_MAX_LZMA_BYTES)"
  else
    echo "lzma size: $lzma bytes, more than the limit of $DLL_MAX_LZMA_BYTES"
    failed=1
  fi
fi
exit $failed
