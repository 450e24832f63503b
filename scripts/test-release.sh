#!/usr/bin/env bash
# Tests scripts/release.sh:
# - reproducible: a release built in build/release (zip in dist/) and one built
#   later in a temporary folder must give the same bytes for the DLLs, the EXE
#   and the zip; the unsigned files carry no signature;
# - layout: the zip holds exactly the files of NSIS's layout listed below,
#   the Inno Setup folder Inno/ and the MSI folder;
# - signing hook: a release signed with a throwaway self-signed certificate
#   (made here by openssl) must carry an Authenticode signature whose digest
#   matches the file (osslsigncode verify; the untrusted chain is expected), and
#   without the signature the files are the unsigned ones, byte for byte;
# - refusals: a commit whose CHANGELOG.md lists unreleased entries, and a
#   release commit whose README.md names another version, are not packaged.
# The release is built as a snapshot (--snapshot), so that unreleased work
# is tested the same way; a release commit builds as the release itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT

failed=0
echo "=== refusals"
# refused LABEL EXPECTED-TEXT: commits the clone's changes and runs its release.
refused() {
  git -C "$temp/refuse" commit -qam "$1"
  if (cd "$temp/refuse" && bash scripts/release.sh --build-dir "$temp/refuse-build" --dist-dir "$temp/refuse-dist") \
      >"$temp/refuse.log" 2>&1; then
    echo "NOT REFUSED: $1"; failed=1
  elif grep -q "$2" "$temp/refuse.log"; then
    echo "refused: $1"
  else
    echo "FAILED otherwise: $1"; cat "$temp/refuse.log"; failed=1
  fi
}
git clone -q "$root" "$temp/refuse"
git -C "$temp/refuse" config user.name test
git -C "$temp/refuse" config user.email test@invalid
number=$(sed -n 's/^project(AdvancedEntrySilent VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# A release commit of the clone: the dated section, nothing unreleased.
python3 - "$temp/refuse/CHANGELOG.md" "$number" <<'PY'
import re, sys
path, number = sys.argv[1], sys.argv[2]
text = open(path).read()
if "## [Unreleased]" in text:
    text = text.replace("## [Unreleased]", "## [Unreleased]\n\n## [%s] - 2026-01-01" % number, 1)
open(path, "w").write(text)
PY
sed -i "1,5s/^Version [^ ]* (/Version 0.0.1 (/" "$temp/refuse/README.md"
refused "README.md names another version" "disagrees"
sed -i '0,/^## \[Unreleased\]/s//## [Unreleased]\n\n### Added\n- Something not yet released./' "$temp/refuse/CHANGELOG.md"
refused "CHANGELOG.md lists unreleased entries" "unreleased work"

bash scripts/release.sh --snapshot
version=$(sed -n 's/^ADVANCEDENTRYSILENT_VERSION:[A-Z]*=//p' build/release/build/CMakeCache.txt)
name=AdvancedEntrySilent-$version-win32
zip=dist/$name.zip
first=build/release/package/$name
sleep 1  # another second: a time stamp in any file would now differ
bash scripts/release.sh --snapshot --build-dir "$temp/second" --dist-dir "$temp/second-dist" >/dev/null
second=$temp/second/package/$name

# Every shipped DLL, as the release build's list of them places it, and the stand-in.
mapfile -t binaries < <(grep -v '^#' build/release/build/shipped-dlls.txt | cut -f5; echo Bin/installer-host.exe)

echo "=== layout"
expected_files=$(printf '%s\n' CHANGELOG.md LICENSE README.md RELEASE-NOTES.md SHA256SUMS "${binaries[@]}" \
  Include/AdvancedEntrySilent.nsh Docs/NSIS.md Docs/FILES.md Docs/TROUBLESHOOTING.md Docs/APPLICATIONS.md \
  Inno/AdvancedEntrySilent.iss Inno/INNO.md \
  Reader/include/AdvancedEntrySilentReader.h Reader/include/AdvancedEntrySilentReader.hpp \
  Reader/lib/x86/libAdvancedEntrySilentReader.dll.a Reader/lib/x64/libAdvancedEntrySilentReader.dll.a \
  Reader/lib/x86/AdvancedEntrySilentReader.lib Reader/lib/x64/AdvancedEntrySilentReader.lib \
  Reader/lib/x86/AdvancedEntrySilentReader.def Reader/lib/x64/AdvancedEntrySilentReader.def \
  Reader/cmake/AdvancedEntrySilentConfig.cmake Reader/cmake/AdvancedEntrySilentConfigVersion.cmake \
  Reader/examples/reader/main.cpp Reader/examples/reader/CMakeLists.txt \
  MSI/AdvancedEntrySilent.wxs MSI/AdvancedEntrySilent.wxi MSI/wixl-fixups.sh MSI/MSI.md \
  $(cd examples/nsis && ls *.nsi | sed 's|^|Examples/|') \
  $(cd examples/msi && ls | sed 's|^|MSI/Example/|') \
  $(cd examples/inno && ls *.iss | sed 's|^|Inno/Examples/|') | sort)
zipped_files=$(python3 -c 'import sys, zipfile; print("\n".join(n.split("/", 1)[1] for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/")))' "$zip" | sort)
if [ "$zipped_files" = "$expected_files" ]; then
  echo "the zip holds: $(tr '\n' ' ' <<<"$zipped_files")"
else
  echo "UNEXPECTED zip contents:"; diff <(echo "$expected_files") <(echo "$zipped_files") || true; failed=1
fi
echo "=== reproducibility ($(pwd)/build/release against $temp/second)"
# same_bytes FIRST SECOND LABEL
same_bytes() {
  if cmp -s "$1" "$2"; then
    echo "same bytes: $3 $(sha256sum <"$1" | cut -d' ' -f1)"
  else
    echo "DIFFERENT: $1 and $2"; failed=1
  fi
}
for file in "${binaries[@]}"; do
  same_bytes "$first/$file" "$second/$file" "$file"
done
same_bytes "$zip" "$temp/second-dist/$name.zip" "$name.zip"
if (cd "$(dirname "$zip")" && sha256sum --quiet -c "$name.zip.sha256"); then
  echo "checksum file beside the zip: matches"
else
  echo "the checksum file beside the zip is missing or does not match"; failed=1
fi
for file in "${binaries[@]}"; do
  report=$(osslsigncode verify -in "$first/$file" 2>&1 || true)
  if grep -q 'No signature found' <<<"$report"; then
    echo "unsigned: $file"
  else
    echo "SIGNED without a certificate: $file"; failed=1
  fi
done

echo "=== the reader (Reader/include, Reader/lib/x86, Reader/lib/x64)"
reader_exports=$'1 AesrRegisteredDataFolder\n2 AesrAppDataFolder\n3 AesrIndexFilePath\n4 AesrReadIndexFile\n5 AesrIndexValue\n6 AesrStatusText\n7 AesrVersion'
for file in include/AdvancedEntrySilentReader.h include/AdvancedEntrySilentReader.hpp \
            lib/x86/libAdvancedEntrySilentReader.dll.a lib/x64/libAdvancedEntrySilentReader.dll.a; do
  [ -f "$first/Reader/$file" ] || { echo "MISSING: Reader/$file"; failed=1; }
done
for arch in x86:i386 x64:i386:x86-64; do
  dll=$first/Reader/lib/${arch%%:*}/AdvancedEntrySilentReader.dll
  if ! objdump -f "$dll" 2>/dev/null | grep "architecture: ${arch#*:}," >/dev/null; then
    echo "NOT a ${arch%%:*} DLL: $dll"; failed=1
  fi
  budget=$(awk -F '\t' -v packaged="${dll#"$first/"}" '$5 == packaged {print $8}' build/release/build/shipped-dlls.txt)
  DLL_EXPORTS=$reader_exports DLL_SSE2=none DLL_MAX_BYTES=${budget:?no budget for $dll} bash scripts/check-dll.sh "$dll" ||
    failed=1
  cmp -s "$dll" "${dll/$first/$second}" || { echo "DIFFERENT: $dll in the second release"; failed=1; }
done

# find_package(AdvancedEntrySilent) from the unpacked zip alone: the
# example in Reader/examples/reader, built for x86 and x64 with MinGW-w64,
# links the reader of its architecture.
mkdir "$temp/from-zip"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$temp/from-zip"
reader=$temp/from-zip/$name/Reader
for arch in x86:i686:IMAGE_FILE_MACHINE_I386 x64:x86_64:IMAGE_FILE_MACHINE_AMD64; do
  IFS=: read -r label triple machine <<<"$arch"
  out=$temp/example-$label
  if cmake -S "$reader/examples/reader" -B "$out" -DCMAKE_SYSTEM_NAME=Windows \
       -DCMAKE_CXX_COMPILER="$triple-w64-mingw32-g++-posix" -DCMAKE_PREFIX_PATH="$reader" >"$out.log" 2>&1 &&
     cmake --build "$out" >>"$out.log" 2>&1 &&
     llvm-readobj-14 --file-headers --coff-imports "$out/reader-example.exe" | grep "Machine: $machine" >/dev/null &&
     llvm-readobj-14 --coff-imports "$out/reader-example.exe" | grep 'Name: AdvancedEntrySilentReader.dll' >/dev/null &&
     cmp -s "$out/AdvancedEntrySilentReader.dll" "$reader/lib/$label/AdvancedEntrySilentReader.dll"; then
    echo "the $label example builds from the zip with find_package(AdvancedEntrySilent) and imports its reader"
  else
    echo "the $label example does not build from the zip:"; cat "$out.log"; failed=1
  fi
done

echo "=== signing hook"
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=AdvancedEntrySilent throwaway test certificate" \
  -keyout "$temp/key.pem" -out "$temp/cert.pem" 2>/dev/null
ADVANCEDENTRYSILENT_SIGN_CERT=$temp/cert.pem ADVANCEDENTRYSILENT_SIGN_KEY=$temp/key.pem \
  bash scripts/release.sh --snapshot --build-dir "$temp/signed" --dist-dir "$temp/signed-dist" >"$temp/signed.log"
grep -E '^(signing|exports|imports|size)' "$temp/signed.log"
mkdir "$temp/unpacked"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$temp/signed-dist/$name.zip" "$temp/unpacked"
for file in "${binaries[@]}"; do
  signed=$temp/unpacked/$name/$file
  stripped=$temp/$(tr / _ <<<"$file").stripped
  report=$(osslsigncode verify -in "$signed" 2>&1 || true)
  current=$(sed -n 's/^Current message digest *: *\([0-9A-F]*\).*/\1/p' <<<"$report")
  calculated=$(sed -n 's/^Calculated message digest *: *\([0-9A-F]*\).*/\1/p' <<<"$report")
  if grep -q '^Signature Index: 0' <<<"$report" && grep -q 'Subject: /CN=AdvancedEntrySilent throwaway test certificate' <<<"$report" \
     && [ -n "$current" ] && [ "$current" = "$calculated" ]; then
    echo "signed: $file, digest $current matches the file"
  else
    echo "NOT properly signed: $file"; echo "$report"; failed=1
  fi
  if ! grep -q 'self-signed certificate' <<<"$report"; then
    echo "expected the chain to be reported untrusted (self-signed): $file"; failed=1
  fi
  osslsigncode remove-signature -in "$signed" -out "$stripped" >/dev/null
  if cmp -s "$stripped" "$first/$file"; then
    echo "without its signature: the unsigned $file"
  else
    echo "DIFFERENT from the unsigned build once the signature is removed: $file"; failed=1
  fi
done
if ! (cd "$temp/unpacked/$name" && sha256sum --quiet -c SHA256SUMS); then
  echo "SHA256SUMS does not match the signed package"; failed=1
fi
exit $failed
