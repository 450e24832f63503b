#!/usr/bin/env bash
# scripts/check-docs.sh must pass on the tree as it is and fail for each
# figure or list edited by hand to a wrong value (each edit on a copy).
# usage: check-docs-edits.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=${1:?}
build=${2:?}
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT

# The whole tree but the build, so that the paths the pages name can be
# looked up in the copy.
copy() {
  rm -rf "$temp/tree"
  mkdir -p "$temp/tree"
  tar -C "$source" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$temp/tree" -xf -
}

failed=0
copy
if bash "$source/scripts/check-docs.sh" --root "$temp/tree" "$build" >"$temp/log" 2>&1; then
  echo "unedited: passes"
else
  echo "UNEDITED TREE FAILS:"; cat "$temp/log"; failed=1
fi

# "LABEL%FILE%SED EXPRESSION"
edits=(
  "README.md's version%README.md%3s/^Version [^ ]* (/Version 9.9.9 (/"
  "a fuzz target left out%docs/FUZZING.md%/^| \`TrimFuzzerNoSse2\` |/d"
  "a fuzz target that is not run%docs/FUZZING.md%s/^| \`TrimFuzzer\` |/| \`TrimFuzzer\` |\n| \`GoneFuzzer\` | nothing |/"
  "a zip folder renamed%docs/RELEASING.md%s/^| \`Include\\\\\` |/| \`Includes\\\\\` |/"
  "a ctest entry not listed%tests/README.md%s/\`NStringToolTest\`/\`NStringToolTests\`/g"
  "a page naming a missing script%docs/MSI.md%s/\`scripts\/test-msi.sh\`/\`scripts\/test-msis.sh\`/"
  "a link to a missing page%README.md%0,/(docs\/FILES.md)/s//(docs\/FILE.md)/"
  "a signed DLL left out%docs/RELEASING.md%s/\`MSI\\\\AdvancedEntrySilentMsi.dll\`,//"
  "a signed DLL that is not shipped%docs/RELEASING.md%s/\`Inno\\\\AdvancedEntrySilentInno.dll\`, /&\`Inno\\\\AdvancedEntrySilentInnoX.dll\`, /"
  "the signed DLLs miscounted%docs/RELEASING.md%s/eight files, seven/eight files, six/"
  "a DLL left out of the size table%docs/BUILDING.md%/^| AdvancedEntrySilentMsi.dll |/d"
  "a shipped DLL the docs do not name%cmake/ShippedDlls.cmake%s/^advancedentrysilent_ships(Msi x86 /advancedentrysilent_ships(MsiX x86 X X.dll MSI\/X.dll 1 \"x\")\n&/"
  "an outcome word that does not exist%docs/TROUBLESHOOTING.md%s/: Configure: written: C:/: Configure: writen: C:/"
  "an outcome word in another page%docs/MSI.md%s/RegisterCommit: discarded/RegisterCommit: dropped/"
  "an outcome table word that does not exist%docs/TROUBLESHOOTING.md%s/^| \`file-held\` |/| \`file-locked\` |/"
  "a Setup log word that does not exist%docs/INNO.md%s/   AdvancedEntrySilent: Configure: written$/   AdvancedEntrySilent: Configure: done/"
  "a product no adapter prints%docs/INNO.md%s/^AdvancedEntrySilentInno 1.2.0:/AdvancedEntrySilentInnoSetup 1.2.0:/"
  "a function no adapter tells%docs/TROUBLESHOOTING.md%s/: EntryPoint0: stored:/: EntryPoint1: stored:/"
  "a product left out of the adapter table%docs/TROUBLESHOOTING.md%s/\`AdvancedEntrySilentNsis (x86-ansi)\`, //"
  "a grep expression that misses an adapter%docs/TROUBLESHOOTING.md%s/|Inno|Msi)?/|Msi)?/"
)
if grep -q "^<!-- dll-sizes" "$source/docs/BUILDING.md" 2>/dev/null && [ -f "$build/bin/AdvancedEntrySilent.dll" ]; then
  edits+=("a DLL size typed by hand%docs/BUILDING.md%/^<!-- dll-sizes/,/^<!-- \\/dll-sizes/s/| \\([0-9]\\)\\([0-9,]*\\) |/| 1\\2 |/")
fi
for edit in "${edits[@]}"; do
  IFS='%' read -r label file expression <<<"$edit"
  copy
  sed -i "$expression" "$temp/tree/$file"
  if cmp -s "$source/$file" "$temp/tree/$file"; then
    echo "EDIT DID NOT APPLY: $label"; failed=1
  elif bash "$source/scripts/check-docs.sh" --root "$temp/tree" "$build" >"$temp/log" 2>&1; then
    echo "NOT CAUGHT: $label"; failed=1
  else
    echo "caught: $label"
  fi
done
exit $failed
