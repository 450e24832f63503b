#!/usr/bin/env bash
# Builds the Windows Installer example from a release package as a package
# author would (its MSI folder: the DLL, AdvancedEntrySilent.wxi, the wixl
# fix-ups and Example/CourseReader.wxs, with wixl) and runs it with Wine's
# msiexec, silently, with the material path as a property, each prefix fresh
# and inside build/msi. Everything is checked from outside, by its effects
# (Wine's msiexec exits 0 even when an action's export is missing):
# - in a 32-bit and in a 64-bit (WOW64) prefix: index.dat's bytes, the
#   outcome lines in the /l*v log, DataFolder in the 32-bit registry view
#   only, nothing kept for a rollback after the commit; the uninstall
#   removes index.dat and leaves a user's file (and so the folder) and the
#   shared DataFolder, which the last application's package removes;
# - in the 32-bit prefix: a package with an action that fails after
#   Configure rolls back to the earlier index.dat and DataFolder, or to none
#   (the data folder and the key it made are gone); a link planted at the
#   data folder is refused with nothing written through it; the outcome
#   words of the inputs the other adapters' tests use; a package whose
#   action names a missing export fails the checks (so a DLL without its
#   exports cannot pass);
# - the include file and the fragment hold the same elements.
#   scripts/test-msi.sh [PACKAGE]
# PACKAGE is the unpacked release folder (default: the one scripts/release.sh
# left in build/release/package).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/installer-test-lib.sh
installer_test_setup msi "$@"
[ -f "$package/MSI/AdvancedEntrySilent.wxi" ] || { echo "test-msi.sh: no release package at $package" >&2; exit 2; }
started=$SECONDS

# The package's folder is AdvancedEntrySilent-<version>-win32: the version its
# outcome lines name.
version=${package##*/AdvancedEntrySilent-}
product="AdvancedEntrySilentMsi ${version%-win32}"
folder_win='C:\users\Public\Documents\Course Reader'

echo "--- the include file and the fragment"
# body FILE TAG: the lines between <TAG ...> and </TAG>.
body() { sed -n "/^<$2[ >]/,/^<\/$2>/p" "$1" | sed '1d;$d'; }
if [ -n "$(body "$package/MSI/AdvancedEntrySilent.wxi" Include)" ] &&
   diff <(body "$package/MSI/AdvancedEntrySilent.wxi" Include) <(body "$package/MSI/AdvancedEntrySilent.wxs" Fragment) >"$work/bodies.diff"; then
  echo "AdvancedEntrySilent.wxi and .wxs: the same $(body "$package/MSI/AdvancedEntrySilent.wxi" Include | wc -l) lines"
else
  fail "the include file and the fragment differ:"; cat "$work/bodies.diff"
fi

echo "--- building the example from $package/MSI"
(cd "$package/MSI/Example" && wixl -a x86 -o "$work/CourseReader.msi" CourseReader.wxs 2>"$work/wixl.log") ||
  { cat "$work/wixl.log"; echo "FAILED: wixl"; exit 1; }
sh "$package/MSI/wixl-fixups.sh" "$work/CourseReader.msi"
msiinfo export "$work/CourseReader.msi" CustomAction | tr -d '\r' | grep -E '^AdvancedEntrySilent(Configure|Register)(Rollback|Commit)?	' |
  cut -f1,2 | sed 's/^/  /'
msiinfo export "$work/CourseReader.msi" Property | tr -d '\r' | grep -x $'SecureCustomProperties\tMATERIALPATH' >/dev/null ||
  fail "MATERIALPATH is not in SecureCustomProperties"

# variant NAME SQL...: a copy of the example changed by msibuild queries.
variant() {
  local name=$1
  shift
  cp "$work/CourseReader.msi" "$work/$name.msi"
  local query
  for query in "$@"; do msibuild "$work/$name.msi" -q "$query"; done
}
# A deferred action after Configure and Register that fails (cmd.exe /c exit 1).
variant Failing \
  "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('TestFails', 1058, 'TARGETDIR', 'cmd.exe /c exit 1')" \
  "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('TestFails', 6520)"
variant MissingExport "UPDATE CustomAction SET Target='ConfigureMissing' WHERE Action='AdvancedEntrySilentConfigure'"
variant Escape "UPDATE Property SET Value='..\\Escape' WHERE Property='AdvancedEntrySilentAppName'"
variant TabName "UPDATE Property SET Value='Course Vendor$(printf '\t')App' WHERE Property='AdvancedEntrySilentAppName'"
long_path="D:\\$(head -c 70000 /dev/zero | tr '\0' a)"
variant LongPath "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('MATERIALPATH', '$long_path')"
variant LastApplication "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('AdvancedEntrySilentLastApplication', '1')"

# msi LOG COMMAND_LINE: runs "msiexec COMMAND_LINE /l*v LOG" in $work as a
# deployment tool starts it, from a batch file (so that the command line is
# exactly this one: Wine re-quotes the arguments it is given), and prints the
# package's outcome lines. msi_argv LOG ARGUMENT... passes the arguments
# through Wine instead (for text the batch file's code page cannot hold).
msi() {
  local log=$1
  printf 'msiexec %s /l*v %s\r\n' "$2" "$log" >"$work/$log.bat"
  (cd "$work" && run_wine "$log.out" cmd /c "$log.bat"; echo "$rc" >"$log.rc")
  shown "$log" "$2"
}
msi_argv() {
  local log=$1
  shift
  (cd "$work" && run_wine "$log.out" msiexec "$@" /l*v "$log"; echo "$rc" >"$log.rc")
  shown "$log" "$*"
}
shown() {
  echo "msiexec $2: exit $(cat "$work/$1.rc")"
  if [ -f "$work/$1" ]; then tr -d '\r' <"$work/$1" | grep -F "$product: " | sed 's/^/  /' || true; fi
}

# told LOG FUNCTION WORD [DETAIL]: the log holds the outcome line.
told() {
  local line="$product: $2: $3${4:+: $4}"
  has_line "$work/$1" "$line" || fail "$1 lacks \"$line\""
}

expected_index=$'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Course Material\r\n'

# kept_states_gone WHEN: no rollback state is kept in the registry (the
# 32-bit view) and nothing of one in the data folder.
kept_states_gone() {
  if wine reg query 'HKLM\SOFTWARE\Varnholt\Quenby\KeptState' /reg:32 </dev/null >/dev/null 2>&1; then
    fail "a rollback state stays $1"
  fi
}

# reg_record NAME: the data of the application's record (32-bit view), or "".
reg_record() {
  wine reg query 'HKLM\SOFTWARE\Varnholt\Quenby\Applications' /v "$1" /reg:32 </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_SZ *//p"
}

# installed LOG: the example's install took effect (index.dat, the outcome
# lines, DataFolder, nothing kept for a rollback); prints what is missing.
installed() {
  local log=$1 folder=$documents/Course\ Reader
  same_bytes "$folder/index.dat" "$expected_index" "index.dat"
  told "$log" Configure written "$folder_win"
  told "$log" Register stored 'C:\users\Public\Documents'
  told "$log" ConfigureCommit discarded "$folder_win"
  told "$log" RegisterCommit discarded
  kept_states_gone "after the commit"
  local stored
  stored=$(data_folder_value 32)
  [ "$stored" = 'C:\users\Public\Documents' ] || fail "DataFolder in the 32-bit view: ${stored:-missing}"
  if [ "$WINEARCH" = win64 ]; then
    [ -z "$(data_folder_value 64)" ] || fail "DataFolder is in the 64-bit view as well"
  fi
}

# example: installs and uninstalls the example in the running prefix, a
# user's file in the data folder.
example() {
  echo "--- the example in the $WINEARCH prefix"
  # With Wine's debug channel on, the same line shows as debug output (Report).
  WINEDEBUG=-all,warn+debugstr msi "$WINEARCH-install.log" '/i CourseReader.msi /qn MATERIALPATH="D:\Course Material"'
  installed "$WINEARCH-install.log"
  grep -qF "OutputDebugStringA \"$product: Configure: written: ${folder_win//\\/\\\\}\"" "$work/$WINEARCH-install.log.out" ||
    fail "no debug output line for Configure"
  local folder=$documents/Course\ Reader
  printf 'notes' >"$folder/notes.txt"
  [ "$(reg_record 'Course Reader')" = AdvancedEntrySilentMsi ] || fail "the install did not record Course Reader"
  # Another application of the vendor's, recorded as its NSIS install does.
  wine reg add 'HKLM\SOFTWARE\Varnholt\Quenby\Applications' /v 'Course Atlas' /t REG_SZ /d AdvancedEntrySilentNsis \
    /f /reg:32 </dev/null >/dev/null 2>&1
  msi "$WINEARCH-uninstall.log" '/x CourseReader.msi /qn'
  told "$WINEARCH-uninstall.log" RemoveConfiguration data-folder-kept "$folder_win"
  [ ! -e "$folder/index.dat" ] || fail "the uninstall left index.dat"
  same_bytes "$folder/notes.txt" notes "the user's file after the uninstall"
  # DataFolder is shared by the vendor's applications: it stays while one is
  # recorded, unless the package is the last application's.
  told "$WINEARCH-uninstall.log" RemoveRegistration registration-kept "1 other application recorded"
  [ -n "$(data_folder_value 32)" ] || fail "the uninstall deleted the shared DataFolder"
  [ -z "$(reg_record 'Course Reader')" ] || fail "the uninstall left its record"
  rm -rf "$folder"
  msi "$WINEARCH-last-install.log" '/i LastApplication.msi /qn'
  msi "$WINEARCH-last-uninstall.log" '/x LastApplication.msi /qn'
  told "$WINEARCH-last-uninstall.log" RemoveRegistration unregistered "1 other application recorded"
  [ -z "$(data_folder_value 32)" ] || fail "the last application's uninstall left DataFolder"
  [ "$(reg_record 'Course Atlas')" = AdvancedEntrySilentNsis ] || fail "the last application's uninstall took another's record"
  wine reg delete 'HKLM\SOFTWARE\Varnholt' /f /reg:32 </dev/null >/dev/null 2>&1 || true
  [ ! -e "$folder" ] || fail "the last application's uninstall left the data folder"
}

start_prefix "$work/prefix32" win32
example

echo "--- the older version's removal in a major upgrade"
# Windows Installer sets UPGRADINGPRODUCTCODE in the uninstall that a newer
# version's RemoveExistingProducts starts (Wine 8 does not: its nested
# uninstall is a plain one, so the property is given here by hand).
msi upgrade-install.log '/i LastApplication.msi /qn MATERIALPATH="D:\Course Material"'
msi upgrade-removal.log '/x LastApplication.msi /qn UPGRADINGPRODUCTCODE={00000000-0000-0000-0000-000000000001}'
if grep -qF "$product: Remove" "$work/upgrade-removal.log"; then fail "the uninstall steps ran in an upgrade's removal"; fi
same_bytes "$documents/Course Reader/index.dat" "$expected_index" "index.dat after an upgrade's removal"
[ -n "$(data_folder_value 32)" ] || fail "an upgrade's removal deleted DataFolder"
[ -n "$(reg_record 'Course Reader')" ] || fail "an upgrade's removal dropped the application's record"
msi upgrade-cleanup.log '/i LastApplication.msi /qn'
msi upgrade-uninstall.log '/x LastApplication.msi /qn'
[ ! -e "$documents/Course Reader" ] || fail "the uninstall left the data folder"

echo "--- rollback to the earlier index.dat and DataFolder"
folder=$documents/Course\ Reader
mkdir -p "$folder"
earlier=$'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Earlier\r\n'
printf '%s' "$earlier" >"$folder/index.dat"
wine reg add 'HKLM\SOFTWARE\Varnholt\Quenby' /v DataFolder /t REG_SZ /d 'C:\Earlier' /f </dev/null >/dev/null 2>&1
msi rollback-earlier.log '/i Failing.msi /qn MATERIALPATH="D:\Course Material"'
told rollback-earlier.log Configure written "$folder_win"
told rollback-earlier.log ConfigureRollback restored "$folder_win"
told rollback-earlier.log RegisterRollback restored
same_bytes "$folder/index.dat" "$earlier" "index.dat after the rollback"
[ "$(data_folder_value 32)" = 'C:\Earlier' ] || fail "DataFolder after the rollback: $(data_folder_value 32)"
[ -z "$(ls -A "$folder" | grep -vx index.dat)" ] || { fail "the rollback left files:"; ls -la "$folder"; }

echo "--- rollback past a state a user planted in the data folder"
# What 1.2.0 kept in the data folder, which every local user can write: the
# rollback must not take it for its instructions, and nothing deletes it.
planted=$'AdvancedEntrySilent rollback 1\r\nlevels-made\t2\r\nindex\tkept\r\nPLANTED'
printf '%s' "$planted" >"$folder/index.dat.rollback.tmp"
msi rollback-planted.log '/i Failing.msi /qn MATERIALPATH="D:\Course Material"'
told rollback-planted.log ConfigureRollback restored "$folder_win"
same_bytes "$folder/index.dat" "$earlier" "index.dat after a rollback past a planted state"
same_bytes "$folder/index.dat.rollback.tmp" "$planted" "the planted file after the rollback"
kept_states_gone "after the rollback"
rm "$folder/index.dat.rollback.tmp"

echo "--- rollback of an install over a hard link"
# index.dat another file's name: never read with the installer's rights,
# never written through; the rollback removes the new file.
printf 'SECRET' >"$work/secret.txt"
rm -f "$folder/index.dat"
ln "$work/secret.txt" "$folder/index.dat"
msi rollback-hardlink.log '/i Failing.msi /qn MATERIALPATH="D:\Course Material"'
told rollback-hardlink.log Configure written "$folder_win"
told rollback-hardlink.log ConfigureRollback removed "$folder_win"
[ ! -e "$folder/index.dat" ] || fail "the rollback left an index.dat: $(cat "$folder/index.dat")"
same_bytes "$work/secret.txt" SECRET "the hard link's other name"
if grep -rqs SECRET "$documents"; then fail "the linked file's bytes reached the documents folder"; fi
kept_states_gone "after the rollback"

echo "--- rollback to none"
rm -rf "$folder"
wine reg delete 'HKLM\SOFTWARE\Varnholt' /f </dev/null >/dev/null 2>&1
msi rollback-none.log '/i Failing.msi /qn MATERIALPATH="D:\Course Material"'
told rollback-none.log Configure written "$folder_win"
told rollback-none.log ConfigureRollback removed "$folder_win"
told rollback-none.log RegisterRollback removed
[ ! -e "$folder" ] || { fail "the rollback left the data folder:"; ls -la "$folder"; }
wine reg query 'HKLM\SOFTWARE\Varnholt' </dev/null >/dev/null 2>&1 && fail "the rollback left HKLM\\SOFTWARE\\Varnholt"

echo "--- a link at the data folder"
mkdir -p "$work/elsewhere"
ln -s "$work/elsewhere" "$folder"
msi linked.log '/i CourseReader.msi /qn MATERIALPATH="D:\Course Material"'
told linked.log Configure data-folder-linked "$folder_win"
msi linked-uninstall.log '/x CourseReader.msi /qn'
told linked-uninstall.log RemoveConfiguration data-folder-linked "$folder_win"
[ -z "$(ls -A "$work/elsewhere")" ] || { fail "something was written through the link:"; ls -la "$work/elsewhere"; }
rm "$folder"

echo "--- outcome words"
# word PACKAGE WORD DETAIL INDEX_BYTES|- [PROPERTY]: installs with the
# property (as msi_argv passes it), checks the word Configure told and
# index.dat, uninstalls.
word_number=0
word() {
  local package=$1 word=$2 detail=$3 bytes=$4 property=${5:-}
  word_number=$((word_number + 1))
  msi_argv "word-$word_number.log" /i "$package.msi" /qn ${property:+"$property"}
  told "word-$word_number.log" Configure "$word" "$detail"
  if [ "$bytes" = - ]; then
    [ ! -e "$folder/index.dat" ] || fail "index.dat was written for ${property:-no property}"
  else
    same_bytes "$folder/index.dat" "$bytes" "index.dat for $property"
  fi
  msi "word-$word_number-uninstall.log" "/x $package.msi /qn"
}
word CourseReader no-path-option "$folder_win" -
word CourseReader no-path-option "$folder_win" - 'MATERIALPATH='
word CourseReader written "$folder_win" $'CLIENTMODE\t1\r\nMATERIALPATH\tD:\\Mat\xe9riel\r\n' 'MATERIALPATH=D:\Matériel'
word CourseReader path-not-text "$folder_win" - 'MATERIALPATH=D:\Курс'
word CourseReader path-option-refused "a control byte in the value" - $'MATERIALPATH=D:\\a\tb'
word Escape app-name-refused "a '.' or '..' level" - 'MATERIALPATH=D:\Material'
# Names and paths arrive whole: a TAB in the name is refused with nothing
# made, a path index.dat cannot hold is refused with nothing written.
word TabName app-name-refused "a character Windows forbids in names" - 'MATERIALPATH=D:\Material'
[ ! -e "$documents/Course Vendor" ] || fail "a folder was made for the part of the name before its TAB"
word LongPath path-too-long "$folder_win" -
[ ! -e "$WINEPREFIX/drive_c/users/Public/Escape" ] || fail "the refused name made a folder"

echo "--- a missing export"
msi missing-export.log '/i MissingExport.msi /qn MATERIALPATH="D:\Course Material"'
before=$failed
failed=0
installed missing-export.log >"$work/missing-export.checks"
if [ "$failed" -eq 1 ] && grep -q 'index.dat: missing' "$work/missing-export.checks"; then
  echo "the checks see that Configure never ran ($(grep -c FAILED "$work/missing-export.checks") failed)"
  failed=$before
else
  cat "$work/missing-export.checks"
  failed=1
  fail "the checks pass although Configure's export is missing"
fi
msi missing-export-uninstall.log '/x MissingExport.msi /qn'
stop_all

start_prefix "$work/prefix64" win64
example
stop_all

echo "MSI: $((SECONDS - started)) s"
if [ "$failed" -eq 0 ]; then
  rm -rf "$work/prefix32" "$work/prefix64"
  echo "MSI: all passed"
else
  echo "the prefixes stay for a look: $work/prefix32 $work/prefix64"
fi
exit $failed
