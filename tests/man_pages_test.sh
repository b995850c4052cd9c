#!/usr/bin/env bash
# Both manual pages as man shows them at 80 columns, in the UTF-8 locale a reader of Japanese
# has: troff says nothing, so that no line runs past the edge for want of a place to break it.
#   man_pages_test.sh SOURCE_DIR
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/skip.sh"
command -v man >/dev/null || skip "man is not installed (man-db)"
for page in "$1/man/matchup.1" "$1/man/ja/matchup.1"; do
  said=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
  [ -z "$said" ] || { printf '%s, as man shows it:\n%s\n' "$page" "$said" >&2; exit 1; }
done
echo "both pages shown at 80 columns without a word from troff"
