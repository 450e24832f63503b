#!/usr/bin/env bash
# make-locales.sh DIR LOCALE...: compiles each LOCALE (NAME.UTF-8, e.g.
# ja_JP.UTF-8) into DIR/LOCALE with localedef, for LOCPATH=DIR. Wine takes
# its ANSI code page from the locale, and names outside ASCII work only when
# the locale exists. A locale already in DIR is kept. Needs the locale
# sources and charmaps of Debian's `locales` package.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 DIR LOCALE..." >&2; exit 2; }
dir=$1
shift
mkdir -p "$dir"

for locale in "$@"; do
  [ -f "$dir/$locale/LC_CTYPE" ] && continue
  name=${locale%%.*}
  charmap=${locale#*.}
  if [ ! -e "/usr/share/i18n/locales/$name" ]; then
    echo "make-locales: no source for $name in /usr/share/i18n/locales (install the 'locales' package)" >&2
    exit 1
  fi
  # Built beside the target and moved in whole, so that an interrupted run
  # leaves no half locale behind.
  partial=$(mktemp -d "$dir/.partial-$locale.XXXXXX")
  rc=0
  localedef -i "$name" -f "$charmap" "$partial/$locale" || rc=$?
  # 1 means warnings only: the locale was still written.
  if [ $rc -gt 1 ] || [ ! -f "$partial/$locale/LC_CTYPE" ]; then
    echo "make-locales: localedef -i $name -f $charmap failed ($rc)" >&2
    rm -rf "$partial"
    exit 1
  fi
  rm -rf "${dir:?}/$locale"
  mv "$partial/$locale" "$dir/$locale"
  rmdir "$partial"
done
