#!/usr/bin/env bash
# Makes doc/matchup-html-dates.png: the page's daily trend and its table of sessions for a month
# of evenings, recorded under a set clock (faketime) and drawn by headless Chromium from the
# program's own page.
#   tools/page_dates_screenshot.sh PROGRAM [OUTPUT.png]
set -euo pipefail
program=$(realpath "$1")
output=$(realpath -m "${2:-$(dirname "$0")/../doc/matchup-html-dates.png}")
command -v faketime >/dev/null || { echo "faketime is needed (apt-get install faketime)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TZ=Asia/Tokyo
# Most evenings of December 2026 from 20:00, a match every four minutes, with an afternoon
# session before it on some days; a player who climbs in the second half of the month.
n=0
for day in $(seq 1 28); do
  [ $((day % 7)) -eq 3 ] && continue  # an evening off each week
  sessions=1
  [ $((day % 4)) -eq 0 ] && sessions=2
  for session in $(seq "$sessions" -1 1); do
    hour=$((session == 1 ? 20 : 14))
    for i in $(seq 0 $((6 + (day * 5 + session) % 9))); do
      n=$((n + 1))
      own=$(printf "\\x$(printf %x $((97 + (n % 5 == 0 ? 2 : 1))))")
      opponent=$(printf "\\x$(printf %x $((97 + (n * 7 + day) % 11)))")
      outcome=loss
      [ $(((n * 13 + day * day) % 20)) -lt $((8 + day / 3)) ] && outcome=win
      minute=$((i * 4))
      faketime -f "2026-12-$(printf %02d "$day") $hour:$(printf %02d $((minute % 60))):00" \
        "$program" record "$own" "$opponent" "$outcome" >/dev/null
    done
  done
done
faketime -f "2026-12-28 23:59:00" "$program" html -o page.html
# The page's own head (its style), with the two parts alone in its body.
python3 - page.html dates.html <<'PY'
import re, sys
page = open(sys.argv[1], encoding='utf-8').read()
head = page[:page.index('<body>')]
parts = re.findall(r'<section id="(?:days|sessions)">.*?</section>', page, re.S)
assert len(parts) == 2, 'the page has its daily trend and its sessions'
open(sys.argv[2], 'w', encoding='utf-8').write(head + '<body>\n' + '\n'.join(parts) + '\n</body></html>\n')
PY
profile=$(mktemp -d)
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
chromium --headless=new --disable-gpu --no-first-run --hide-scrollbars "${sandbox[@]}" \
  --user-data-dir="$profile" --window-size=960,900 \
  --screenshot="$output" "file://$work/dates.html" >/dev/null 2>&1
rm -rf "$profile"
echo "$output"
