#!/usr/bin/env bash
# Checks the figures and lists in the docs that the build decides, so that the
# docs cannot drift from it:
# - README.md's first line names the version the build calls itself;
# - docs/FUZZING.md's table lists exactly the targets scripts/fuzz.sh runs;
# - docs/RELEASING.md's table names exactly the folders scripts/release.sh
#   puts files in;
# - tests/README.md names every ctest entry of the build;
# - the generated figures of docs/BUILDING.md match the build (when the
#   build has the DLLs and scripts/dll-sizes.sh is there).
# usage: check-docs.sh [--root DIR] BUILD-DIR
#   --root   the tree whose docs are checked (default: this script's tree);
#            the scripts listed above are read from it too
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --root ]; then
  root=$(cd "${2:?}" && pwd)
  shift 2
fi
build=$(cd "${1:?usage: check-docs.sh [--root DIR] BUILD-DIR}" && pwd)
failed=0

# same LABEL EXPECTED FOUND: one sorted list each.
same() {
  if [ "$2" = "$3" ]; then
    echo "$1: ok"
  else
    echo "$1: the docs and the build disagree (< build, > docs):"
    diff <(echo "$2") <(echo "$3") || true
    failed=1
  fi
}

version=$(sed -n 's/^ADVANCEDENTRYSILENT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
readme=$(sed -n 's/^Version \([^ ]*\) (.*/\1/p' "$root/README.md" | head -1)
same "README.md version" "$version" "$readme"

fuzz_script=$(sed -n '/^targets=(/,/)/p' "$root/scripts/fuzz.sh" | tr -d '()' | sed 's/^targets=//' |
  tr -s ' \n' '\n' | sed '/^$/d' | sort)
fuzz_doc=$(sed -n '/<!-- fuzz-targets/,/<!-- \/fuzz-targets/p' "$root/docs/FUZZING.md" |
  sed -n 's/^| `\([A-Za-z0-9]*\)` |.*/\1/p' | sort)
same "docs/FUZZING.md targets" "$fuzz_script" "$fuzz_doc"

release_folders=$(sed -n 's/^put \([^ ]*\) .*/\1/p' "$root/scripts/release.sh" | sed 's|^\.$|top|' | sort -u)
doc_folders=$(sed -n '/^| Folder | What it holds |/,/^$/p' "$root/docs/RELEASING.md" | sed -n 's/^| \([^|]*\) |.*/\1/p' |
  grep -v '^Folder\|^---' | grep -o '`[^`]*`\|^top' | tr -d '`' | sed 's|\\|/|g; s|/$||' | sort -u)
same "docs/RELEASING.md folders" "$release_folders" "$doc_folders"

if [ -f "$build/CTestTestfile.cmake" ]; then
  unlisted=
  patterns=$(grep -o '`[A-Za-z0-9_*-]*`' "$root/tests/README.md" | tr -d '`' | sort -u)
  while read -r entry; do
    listed=0
    while read -r pattern; do
      # shellcheck disable=SC2053
      if [[ $entry == $pattern ]]; then listed=1; break; fi
    done <<<"$patterns"
    [ "$listed" = 1 ] || unlisted+="$entry"$'\n'
  done < <(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
  if [ -z "$unlisted" ]; then
    echo "tests/README.md names every ctest entry: ok"
  else
    echo "tests/README.md names no row for these ctest entries:"; printf '%s' "$unlisted"
    failed=1
  fi
fi

if [ -f "$root/scripts/dll-sizes.sh" ] && [ -f "$build/bin/AdvancedEntrySilent.dll" ]; then
  if bash "$root/scripts/dll-sizes.sh" --check "$build" --doc "$root/docs/BUILDING.md"; then
    echo "docs/BUILDING.md sizes: ok"
  else
    failed=1
  fi
fi
exit $failed
