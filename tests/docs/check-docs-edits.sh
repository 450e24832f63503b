#!/usr/bin/env bash
# scripts/check-docs.sh must pass on the tree as it is and fail for each
# figure or list edited by hand to a wrong value (each edit on a copy).
# usage: check-docs-edits.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=${1:?}
build=${2:?}
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT

copy() {
  rm -rf "$temp/tree"
  mkdir -p "$temp/tree/docs" "$temp/tree/scripts" "$temp/tree/tests"
  cp "$source/README.md" "$temp/tree/"
  cp "$source"/docs/*.md "$temp/tree/docs/"
  cp "$source"/scripts/*.sh "$temp/tree/scripts/"
  cp "$source/tests/README.md" "$temp/tree/tests/"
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
