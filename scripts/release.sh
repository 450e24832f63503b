#!/usr/bin/env bash
# Makes the release package dist/AdvancedEntrySilent-<version>-win32.zip from
# the committed tree (HEAD, exported with git archive, so nothing uncommitted
# or untracked gets in), built in a folder of its own. The layout is NSIS's,
# so that the folders can be copied over an NSIS installation:
#   AdvancedEntrySilent-<version>-win32/
#     Bin/                     AdvancedEntrySilent.dll, installer-host.exe
#     Plugins/x86-ansi/        AdvancedEntrySilentNsis.dll (ANSI installers)
#     Plugins/x86-unicode/     AdvancedEntrySilentNsis.dll (Unicode installers)
#     Include/                 AdvancedEntrySilent.nsh
#     Examples/                the NSIS examples (examples/nsis/*.nsi)
#     Docs/                    NSIS.md, and the pages README.md points to: FILES.md,
#                              TROUBLESHOOTING.md, APPLICATIONS.md
#     Inno/                    AdvancedEntrySilentInno.dll, AdvancedEntrySilent.iss, INNO.md,
#                              Examples/ (examples/inno/*.iss): the Inno Setup companion
#     MSI/                     AdvancedEntrySilentMsi.dll (Windows Installer custom actions),
#                              AdvancedEntrySilent.wxs, AdvancedEntrySilent.wxi, wixl-fixups.sh, MSI.md,
#                              Example/ (examples/msi)
#     Reader/include/  Reader/lib/x86/  Reader/lib/x64/   the reader library for applications
#     Reader/cmake/  Reader/examples/reader/              its package configuration, its example
#     README.md  LICENSE  CHANGELOG.md  RELEASE-NOTES.md
#     SHA256SUMS               (every other file of the package)
# The shipped DLLs and where they go are the build's list of them
# (cmake/ShippedDlls.cmake); every other file and where it goes is listed
# once, in the `put` lines below. It runs scripts/check-dll.sh (exports,
# imports, size budget) on the DLLs it packs and prints the checksums.
# The version is the one of project() in CMakeLists.txt (cmake/Version.cmake):
# a release is made only from a release commit, where CHANGELOG.md has the
# version's dated section and nothing under [Unreleased], and README.md's
# first line names the same version; anything else is refused before the
# build. --snapshot packages unreleased work for
# testing, as AdvancedEntrySilent-<version>-dev-win32.zip.
#
# The bytes depend only on the commit and the tools: no build path in the
# binaries, no PE time stamp, zip entries in a fixed order with the commit's
# time (SOURCE_DATE_EPOCH, if set, instead) and fixed permissions. Two runs
# in different folders at different times give the same DLL, EXE and zip.
#
# Signing (optional): with ADVANCEDENTRYSILENT_SIGN_CERT (PEM certificate,
# or chain) and ADVANCEDENTRYSILENT_SIGN_KEY (PEM private key, unencrypted)
# set, the DLL and the EXE are signed with osslsigncode (Authenticode,
# SHA-256) before they are checked and packed; the signing time is
# SOURCE_DATE_EPOCH too, so a signed release is just as reproducible for one
# certificate. Without them the files stay unsigned.
#
#   scripts/release.sh [--build-dir DIR] [--dist-dir DIR] [--snapshot]
#     --build-dir   where to export and build (default build/release; emptied first)
#     --dist-dir    where the zip goes (default dist)
#     --snapshot    package unreleased work (a -dev version) instead of refusing it
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

work=build/release
dist=dist
snapshot=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) work=${2:?}; shift 2 ;;
    --dist-dir) dist=${2:?}; shift 2 ;;
    --snapshot) snapshot=1; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "release.sh: unexpected argument: $1" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh

if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
  echo "release.sh: note: the work tree has uncommitted changes; the release is made from HEAD ($(git rev-parse --short HEAD)) without them" >&2
fi
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct HEAD)}
export TZ=UTC LC_ALL=C

rm -rf "$work"
mkdir -p "$work/src" "$dist"
work=$(cd "$work" && pwd)
dist=$(cd "$dist" && pwd)
git archive --format=tar HEAD | tar -x -C "$work/src"

# The x86 build's list of shipped DLLs names the x64 reader of the x64 build.
cmake -S "$work/src" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/toolchain-i686-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DADVANCEDENTRYSILENT_BUILD_TESTS=OFF -DADVANCEDENTRYSILENT_WERROR=ON \
  -DADVANCEDENTRYSILENT_READER_X64_BIN="$work/build-x64/bin" >/dev/null
shipped=$(grep -v '^#' "$work/build/shipped-dlls.txt")
# shipped_column N [ARCH]: column N of each shipped DLL's line (of ARCH only).
shipped_column() {
  awk -F '\t' -v column="$1" -v arch="${2:-}" 'arch == "" || $2 == arch {print $column}' <<<"$shipped"
}
version=$(sed -n 's/^ADVANCEDENTRYSILENT_VERSION:[A-Z]*=//p' "$work/build/CMakeCache.txt")
released=$(sed -n 's/^ADVANCEDENTRYSILENT_RELEASED:[A-Z]*=//p' "$work/build/CMakeCache.txt")
number=${version%-dev}
if [ "$released" = ON ]; then
  # The version is told in two places besides CMakeLists.txt: they must agree.
  grep -qx "Version $number (.*" "$work/src/README.md" ||
    { echo "release.sh: README.md does not start with 'Version $number': the version disagrees" >&2; exit 1; }
elif [ "$snapshot" = 1 ]; then
  echo "release.sh: a snapshot of unreleased work: $version"
else
  echo "release.sh: refused: $version is unreleased work (CHANGELOG.md lists entries under [Unreleased]," \
       "or has no dated section [$number]); release from a release commit, or pass --snapshot to package it for testing" >&2
  exit 1
fi

echo "=== building in $work"
cmake --build "$work/build" -j 6 --target installer-host $(shipped_column 3 x86 | sort -u) >/dev/null
cmake -S "$work/src" -B "$work/build-x64" \
  -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/toolchain-x86_64-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DADVANCEDENTRYSILENT_BUILD_TESTS=OFF -DADVANCEDENTRYSILENT_WERROR=ON >/dev/null
cmake --build "$work/build-x64" -j 6 --target $(shipped_column 3 x64 | sort -u) >/dev/null
name=AdvancedEntrySilent-$version-win32

package=$work/package/$name
# put FOLDER FILE...: copies each FILE into FOLDER of the package ("." for its top).
put() {
  local folder=$package/$1
  shift
  mkdir -p "$folder"
  cp "$@" "$folder/"
}
bin=$work/build/bin
put . "$work/src/README.md" "$work/src/LICENSE" "$work/src/CHANGELOG.md" "$work/src/docs/RELEASE-NOTES.md"
while IFS=$'\t' read -r file packaged; do
  put "$(dirname "$packaged")" "$file"
done < <(paste <(shipped_column 4) <(shipped_column 5))
put Bin "$bin/installer-host.exe"
put Include "$work/src/src/NsisPlugin/AdvancedEntrySilent.nsh"
put Examples "$work/src/examples/nsis/"*.nsi
put Docs "$work/src/docs/NSIS.md" "$work/src/docs/FILES.md" "$work/src/docs/TROUBLESHOOTING.md" \
  "$work/src/docs/APPLICATIONS.md"
put Inno "$work/src/src/InnoSetup/AdvancedEntrySilent.iss" "$work/src/docs/INNO.md"
put Inno/Examples "$work/src/examples/inno/"*.iss
put MSI "$work/src/src/MsiAction/AdvancedEntrySilent.wxs" \
  "$work/src/src/MsiAction/AdvancedEntrySilent.wxi" "$work/src/src/MsiAction/wixl-fixups.sh" "$work/src/docs/MSI.md"
put MSI/Example "$work/src/examples/msi/"*
# What is signed and checked: every shipped DLL and the stand-in.
mapfile -t binaries < <(shipped_column 5; echo Bin/installer-host.exe)

# The reader for applications: Reader\include, and each architecture's
# import libraries and .def file beside its DLL in Reader\lib\x86 and
# Reader\lib\x64.
put Reader/include "$work/src/src/Reader/include/AdvancedEntrySilentReader.h" \
  "$work/src/src/Reader/include/AdvancedEntrySilentReader.hpp"
put Reader/lib/x86 "$work/build/src/Reader/libAdvancedEntrySilentReader.dll.a" \
  "$bin/AdvancedEntrySilentReader.lib" "$work/src/src/Reader/AdvancedEntrySilentReader.def"
put Reader/lib/x64 "$work/build-x64/src/Reader/libAdvancedEntrySilentReader.dll.a" "$work/build-x64/bin/AdvancedEntrySilentReader.lib" \
  "$work/src/src/Reader/AdvancedEntrySilentReader.def"
put Reader/cmake "$work/build/reader-package/AdvancedEntrySilentConfig.cmake" \
  "$work/build/reader-package/AdvancedEntrySilentConfigVersion.cmake"
put Reader/examples/reader "$work/src/examples/reader/main.cpp" "$work/src/examples/reader/CMakeLists.txt"

if [ -n "${ADVANCEDENTRYSILENT_SIGN_CERT:-}" ] || [ -n "${ADVANCEDENTRYSILENT_SIGN_KEY:-}" ]; then
  : "${ADVANCEDENTRYSILENT_SIGN_CERT:?both ADVANCEDENTRYSILENT_SIGN_CERT and ADVANCEDENTRYSILENT_SIGN_KEY are needed}"
  : "${ADVANCEDENTRYSILENT_SIGN_KEY:?both ADVANCEDENTRYSILENT_SIGN_CERT and ADVANCEDENTRYSILENT_SIGN_KEY are needed}"
  for file in "${binaries[@]}"; do
    echo "signing $file"
    osslsigncode sign -certs "$ADVANCEDENTRYSILENT_SIGN_CERT" -key "$ADVANCEDENTRYSILENT_SIGN_KEY" \
      -h sha256 -n "AdvancedEntrySilent $version" -time "$SOURCE_DATE_EPOCH" \
      -in "$package/$file" -out "$package/$file.signed" >/dev/null
    mv "$package/$file.signed" "$package/$file"
  done
else
  echo "not signing (no ADVANCEDENTRYSILENT_SIGN_CERT / ADVANCEDENTRYSILENT_SIGN_KEY)"
fi

echo "=== checking the DLLs it packs"
while IFS=$'\t' read -r _ _ _ _ packaged def imports budget lzma sse2 _; do
  echo "--- $packaged"
  more_imports=$imports
  [ "$more_imports" != - ] || more_imports=""
  [ "$lzma" != - ] || lzma=""
  DLL_DEF=$def DLL_MAX_BYTES=$budget DLL_MAX_LZMA_BYTES=$lzma DLL_SSE2=$sse2 DLL_MORE_IMPORTS=$more_imports \
    bash scripts/check-dll.sh "$package/$packaged"
done <<<"$shipped"

(cd "$package" && find . -type f ! -name SHA256SUMS -printf '%P\n' | sort | xargs -d '\n' sha256sum >SHA256SUMS)

zip=$dist/$name.zip
python3 - "$work/package" "$name" "$zip" <<'PY'
import os, sys, time, zipfile

base, top, out = sys.argv[1], sys.argv[2], sys.argv[3]
# Zip times are local date and time fields from 1980 on; write the UTC ones.
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]
entries = []
for folder, dirs, files in os.walk(os.path.join(base, top)):
    for d in dirs:
        entries.append(os.path.relpath(os.path.join(folder, d), base) + "/")
    for f in files:
        entries.append(os.path.relpath(os.path.join(folder, f), base))
entries.append(top + "/")
with zipfile.ZipFile(out + ".part", "w") as archive:
    for entry in sorted(entries):
        info = zipfile.ZipInfo(entry, date_time=stamp)
        info.create_system = 3  # Unix, so that the permissions below count
        if entry.endswith("/"):
            info.external_attr = (0o40755 << 16) | 0x10
            archive.writestr(info, b"")
            continue
        path = os.path.join(base, entry)
        mode = 0o755 if entry.endswith((".exe", ".dll")) else 0o644
        info.external_attr = (0o100000 | mode) << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as source:
            archive.writestr(info, source.read(), compresslevel=9)
os.replace(out + ".part", out)
PY

echo "=== $name"
cat "$package/SHA256SUMS"
echo "--- the package (also in $name.zip.sha256 beside it)"
(cd "$dist" && sha256sum "$name.zip" | tee "$name.zip.sha256")
