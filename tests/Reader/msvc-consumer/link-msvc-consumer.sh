#!/usr/bin/env bash
# The reader's MSVC-style import library as an application developer with
# MSVC or clang-cl uses it: checks its members with llvm-readobj (one import
# of AdvancedEntrySilentReader.dll by name per export of the .def file, cdecl
# names), links Consumer.c against it with clang --target=*-windows-msvc and
# lld-link, and runs the program beside a copy of the DLL (under Wine through
# WINE_RUN, when given; x64 only in a 64-bit prefix).
#   link-msvc-consumer.sh x86|x64 DLL-FOLDER DEF-FILE WORK-FOLDER MAJOR MINOR PATCH [WINE_RUN]
set -euo pipefail
arch=$1 dlls=$2 def=$3 work=$4 major=$5 minor=$6 patch=$7 run=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
readobj=$(command -v llvm-readobj-14 || command -v llvm-readobj)
dlltool=$(command -v llvm-dlltool-14 || command -v llvm-dlltool)
clang=$(command -v clang-14 || command -v clang)
lld=$(command -v lld-link-14 || command -v lld-link)
case "$arch" in
  x86) target=i686-pc-windows-msvc machine=i386 prefix=_ exit_process=ExitProcess@4 ;;
  x64) target=x86_64-pc-windows-msvc machine=i386:x86-64 prefix= exit_process=ExitProcess ;;
  *) echo "usage: link-msvc-consumer.sh x86|x64 ..." >&2; exit 2 ;;
esac
lib=$dlls/AdvancedEntrySilentReader.lib
rm -rf "$work"
mkdir -p "$work"
failed=0

# Every export of the .def file, and nothing else, as an import by name.
expected=$(sed -n 's/^ *\(Aesr[A-Za-z]*\) @[0-9]*$/\1/p' "$def" | sort)
listing=$("$readobj" "$lib")
symbols=$(awk '/^Format: COFF-import-file/ {on = 1} on && /^Symbol: __imp_/ {print $2; on = 0}' <<<"$listing" |
  sed "s/^__imp_$prefix//" | sort)
if [ "$symbols" = "$expected" ]; then
  echo "$arch import library: ok ($(tr '\n' ' ' <<<"$symbols"))"
else
  echo "$arch import library: expected"; echo "$expected"; echo "but found"; echo "$symbols"; failed=1
fi
if grep -q '^File: AdvancedEntrySilentReader.dll$' <<<"$listing" && ! grep -q '^Name type: ordinal' <<<"$listing"; then
  echo "$arch import library: imports AdvancedEntrySilentReader.dll by name"
else
  echo "$arch import library: not imports of AdvancedEntrySilentReader.dll by name"; failed=1
fi

printf 'LIBRARY kernel32.dll\nEXPORTS\n    %s\n' "$exit_process" >"$work/kernel32.def"
# x86: the stdcall name ExitProcess@4, imported as ExitProcess (-k).
"$dlltool" -m "$machine" -k -d "$work/kernel32.def" -l "$work/kernel32.lib"
"$clang" --target="$target" -ffreestanding -fno-stack-protector -O1 -Wall -Werror \
  -I "$here/include" -I "$(dirname "$def")/include" \
  -DEXPECTED_MAJOR="$major"u -DEXPECTED_MINOR="$minor"u -DEXPECTED_PATCH="$patch"u \
  -c "$here/Consumer.c" -o "$work/Consumer.obj"
"$lld" /nologo /nodefaultlib /entry:ConsumerStart /subsystem:console /out:"$work/consumer.exe" \
  "$work/Consumer.obj" "$lib" "$work/kernel32.lib"
echo "$arch consumer: linked with $(basename "$lld") against AdvancedEntrySilentReader.lib"
cp "$dlls/AdvancedEntrySilentReader.dll" "$work/"

if [ -n "$run" ]; then
  if [ "$arch" = x64 ] && [ "${ADVANCEDENTRYSILENT_WINEARCH:-win32}" != win64 ]; then
    echo "x64 consumer: not run (a 32-bit prefix runs no 64-bit programs)"
  else
    rc=0
    "$run" "$work/consumer.exe" </dev/null >"$work/run.log" 2>&1 || rc=$?
    if [ "$rc" -eq 0 ]; then
      echo "$arch consumer: ran, the reader gave its version and a size"
    else
      echo "$arch consumer: exited with $rc"; cat "$work/run.log"; failed=1
    fi
  fi
fi
exit $failed
