#!/usr/bin/env bash
# Checks the figures and lists in the docs that the build decides, so that the
# docs cannot drift from it:
# - README.md's first line names the version the build calls itself;
# - docs/FUZZING.md's table lists exactly the targets scripts/fuzz.sh runs;
# - docs/RELEASING.md's table names exactly the folders scripts/release.sh
#   puts files in;
# - tests/README.md names every ctest entry of the build;
# - the generated figures of docs/BUILDING.md match the build (when the
#   build has the DLLs and scripts/dll-sizes.sh is there);
# - every repository path a page (README.md, docs/*.md, tests/README.md)
#   names exists in the tree: the targets of its Markdown links, and the words
#   in backticks or in code blocks that begin with one of the tree's top
#   folders (docs/, scripts/, src/, tests/, examples/, tools/, cmake/, bench/,
#   fuzz/); Windows and zip paths (backslashes, Bin/..., MSI/Example/...),
#   build outputs (build/...), globs and elided paths (*, ?, <...>, ...) are
#   not the tree's and are passed over;
# - the shipped DLLs of cmake/ShippedDlls.cmake are the ones the docs name:
#   docs/RELEASING.md's signed files (each path, and its "N files, M DLLs",
#   with the stand-in), docs/BUILDING.md's size table, and, with a build, the
#   AdvancedEntrySilent*.dll files the build makes in bin/;
# - the outcome lines the pages show are forms the code prints: each
#   "<product> <version>: <function>: <word>" names a product, a function and
#   a word of the sources (src/**/kProduct, the Report/Finish/Run/RunAction names,
#   src/Core/Outcome.cpp's words); every product the sources print is in
#   docs/TROUBLESHOOTING.md's adapter table and is found by its grep -E
#   expression; each word of its outcome table and each word of a Setup log
#   line ("AdvancedEntrySilent: <function>: <word>") is one of the code's.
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

# The shipped DLLs: cmake/ShippedDlls.cmake's lines, as "NAME ARCH TARGET BUILT PACKAGED ..."
shipped=$(awk '/^advancedentrysilent_ships\(/ {line = ""; on = 1} on {line = line " " $0} on && /\)/ {print line; on = 0}' \
  "$root/cmake/ShippedDlls.cmake" | sed 's/^ *advancedentrysilent_ships(//')
# The package's folders: the ones of the `put` lines and the shipped DLLs'.
release_folders=$( (sed -n 's/^put \([^ ]*\) .*/\1/p' "$root/scripts/release.sh"
                    awk '{print $5}' <<<"$shipped" | sed 's|/[^/]*$||') | sed 's|^\.$|top|' | sort -u)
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
# --- the repository paths the pages name
pages=("$root/README.md" "$root"/docs/*.md "$root/tests/README.md")
prefix='(docs|scripts|src|tests|examples|tools|cmake|bench|fuzz)/'
missing=
for page in "${pages[@]}"; do
  [ -f "$page" ] || continue
  dir=$(dirname "$page")
  name=${page#"$root"/}
  # Markdown link targets, relative to the page.
  while read -r target; do
    target=${target%%#*}
    case "$target" in ''|http:*|https:*|mailto:*) continue ;; esac
    [ -e "$dir/$target" ] || missing+="$name: ($target)"$'\n'
  done < <({ grep -oE '\]\([^) ]+\)' "$page" || true; } | sed 's/^](//; s/)$//')
  # Words in backticks (outside code blocks) and words of code blocks.
  while read -r word; do
    word=${word%/}
    case "$word" in *'*'*|*'?'*|*'<'*|*'>'*|*...*|*'$'*|*'\'*) continue ;; esac
    [ -e "$root/$word" ] || missing+="$name: $word"$'\n'
  done < <({ awk '/^ *```/ {code = !code; next} !code' "$page" | { grep -oE '`[^`]+`' || true; } | tr -d '`'
             awk '/^ *```/ {code = !code; next} code' "$page"; } |
           tr -s ' \t"(),;:=' '\n' | grep -E "^$prefix[A-Za-z0-9_.*?<>\$/\\-]*$" | sort -u)
done
if [ -z "$missing" ]; then
  echo "the repository paths the pages name: ok"
else
  echo "the pages name these paths, which are not in the tree:"; printf '%s' "$missing"
  failed=1
fi

# --- the shipped DLLs
release_binaries=$( (awk '{print $5}' <<<"$shipped"; echo Bin/installer-host.exe) | sort)
signed_doc=$(sed -n '/^## Signing/,/^## /p' "$root/docs/RELEASING.md" | awk '/^```/ {code = !code; next} !code' |
  grep -oE '`[A-Za-z0-9\\._-]+\.(dll|exe)`' | tr -d '`' | tr '\\' / | sort)
same "docs/RELEASING.md's signed files (< the shipped DLLs and the stand-in)" "$release_binaries" "$signed_doc"
number() {
  local words=(zero one two three four five six seven eight nine ten eleven twelve)
  local i
  for i in "${!words[@]}"; do [ "${words[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo "$1"
}
counts=$(sed -n '/^## Signing/,/^## /p' "$root/docs/RELEASING.md" | tr '\n' ' ' |
  grep -oE '[a-z]+ files, [a-z]+ DLLs' | head -1 || true)
if [ -n "$counts" ]; then
  read -r files _ dlls _ <<<"$counts"
  same "docs/RELEASING.md's count of signed files" "$(grep -c . <<<"$release_binaries")" "$(number "$files")"
  same "docs/RELEASING.md's count of signed DLLs" "$(grep -c '\.dll$' <<<"$release_binaries")" "$(number "$dlls")"
fi
shipped_dlls=$(awk '{print $4}' <<<"$shipped" | sed 's|.*/||' | sort)
building_dlls=$(sed -n '/^<!-- dll-sizes/,/^<!-- \/dll-sizes/p' "$root/docs/BUILDING.md" |
  sed -n 's/^| \([A-Za-z0-9_.-]*\.dll\) |.*/\1/p' | sort)
same "docs/BUILDING.md's DLLs (< the shipped ones)" "$shipped_dlls" "$building_dlls"
# Only a Win32 build makes DLLs (a native one has test programs in bin/).
if [ -f "$build/bin/AdvancedEntrySilent.dll" ]; then
  built=$(cd "$build/bin" && find . -name 'AdvancedEntrySilent*.dll' -printf '%P\n' | sort)
  named=$(awk '$2 == "x86" {print $4}' <<<"$shipped" | sort)
  same "the DLLs the build makes (< build) and the x86 ones of cmake/ShippedDlls.cmake" "$built" "$named"
fi

# --- the outcome lines
words=$(sed -n 's/.*return "\([a-z-]*\)";.*/\1/p' "$root/src/Core/Outcome.cpp" | grep -vx unknown | sort -u)
products=$(grep -rhoE 'kProduct = "[^"]+"|Report\("AdvancedEntrySilent"' "$root/src" |
  sed 's/^kProduct = "//; s/^Report("//; s/"$//' | sort -u)
functions=$(grep -rhoE '(Finish\(|Run\(|RunAction\(session, |Report\("AdvancedEntrySilent", )"[A-Za-z0-9]+"' "$root/src" |
  sed 's/.*"\([A-Za-z0-9]*\)"$/\1/' | sort -u)
wrong=
while IFS=$'\t' read -r name line product function word; do
  grep -qxF "$product" <<<"$products" || wrong+="$name: no adapter prints the product in: $line"$'\n'
  grep -qxF "$function" <<<"$functions" || wrong+="$name: no adapter tells the function in: $line"$'\n'
  grep -qxF "$word" <<<"$words" || wrong+="$name: src/Core/Outcome.cpp has no word \"$word\" in: $line"$'\n'
done < <(for page in "${pages[@]}"; do
           [ -f "$page" ] || continue
           { grep -oE 'AdvancedEntrySilent[A-Za-z]*( \([a-z0-9-]+\))? [0-9][0-9A-Za-z.-]*: [A-Za-z0-9]+: [A-Za-z-]+' "$page" || true; } |
             sed -E "s#^((AdvancedEntrySilent[A-Za-z]*)( \([a-z0-9-]+\))?) [^:]*: ([A-Za-z0-9]+): ([A-Za-z-]+)\$#${page#"$root"/}\t&\t\1\t\4\t\5#"
         done)
troubleshooting=$root/docs/TROUBLESHOOTING.md
while read -r word; do
  grep -qxF "$word" <<<"$words" || wrong+="docs/TROUBLESHOOTING.md: src/Core/Outcome.cpp has no word \"$word\" (outcome table)"$'\n'
done < <(sed -n '/^| Outcome | Cause |/,/^$/p' "$troubleshooting" | sed -n 's/^| `\([^`]*\)` |.*/\1/p')
while read -r word; do
  grep -qxF "$word" <<<"$words" || wrong+="a Setup log line shows \"$word\", which src/Core/Outcome.cpp does not have"$'\n'
done < <({ grep -ohE '^[0-9-]+ [0-9:.]+ +AdvancedEntrySilent: [A-Za-z]+: [A-Za-z-]+$' "${pages[@]}" || true; } | sed 's/.*: //')
adapter_table=$(sed -n '/^| Adapter | `<product>` |/,/^$/p' "$troubleshooting" | cut -d'|' -f3)
expression=$(sed -n "s/^grep -aoE '\([^']*\)' .*/\1/p" "$troubleshooting" | head -1)
while read -r product; do
  grep -qF "\`$product\`" <<<"$adapter_table" ||
    wrong+="docs/TROUBLESHOOTING.md: the adapter table does not show the product $product"$'\n'
  grep -qE "$expression" <<<"$product 1.2.0: Configure: written" ||
    wrong+="docs/TROUBLESHOOTING.md: its grep expression does not find the lines of $product"$'\n'
done <<<"$products"
if [ -z "$wrong" ]; then
  echo "the outcome lines the pages show: ok"
else
  echo "the pages show outcome lines the code does not print:"; printf '%s' "$wrong"
  failed=1
fi
exit $failed
