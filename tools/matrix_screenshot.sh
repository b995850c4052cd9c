#!/usr/bin/env bash
# Makes doc/matchup-matrix-80.png: the matrix of a 600-match log as a terminal of 80 columns
# shows it, coloured, drawn by headless Chromium from the program's own output.
#   tools/matrix_screenshot.sh PROGRAM [OUTPUT.png]
set -euo pipefail
program=$(realpath "$1")
output=$(realpath -m "${2:-$(dirname "$0")/../doc/matchup-matrix-80.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Every own character against most opponents, a few pairings met often, some hardly at all.
for i in $(seq 0 599); do
  own=$(printf "\\x$(printf %x $((97 + (i * i + i / 7) % 11)))")
  opponent=$(printf "\\x$(printf %x $((97 + (i * 7 / 11 + i % 5) % 11)))")
  outcome=win
  [ $(((i * 13 + i / 3) % 7)) -lt 3 ] && outcome=loss
  "$program" record "$own" "$opponent" "$outcome" >/dev/null
done
COLUMNS=80 MATCHUP_ENCODING=utf-8 "$program" matrix --color=always >matrix.txt
python3 - matrix.txt page.html <<'PY'
import html, re, sys
def rgb(n):
    if n < 16:
        return [(0,0,0),(205,0,0),(0,205,0),(205,205,0),(0,0,238),(205,0,205),(0,205,205),(229,229,229),
                (127,127,127),(255,0,0),(0,255,0),(255,255,0),(92,92,255),(255,0,255),(0,255,255),(255,255,255)][n]
    if n < 232:
        levels = [0, 95, 135, 175, 215, 255]
        n -= 16
        return (levels[n // 36], levels[n // 6 % 6], levels[n % 6])
    grey = 8 + 10 * (n - 232)
    return (grey, grey, grey)
text = open(sys.argv[1], encoding='utf-8').read()
out, style = [], None
for piece in re.split(r'(\x1b\[[0-9;]*m)', text):
    if piece.startswith('\x1b['):
        codes = [int(c) for c in piece[2:-1].split(';') if c]
        if codes in ([], [0]):
            style = None
            continue
        bg = fg = None
        i = 0
        while i < len(codes):
            if codes[i] in (38, 48) and codes[i + 1] == 5:
                (fg if False else None)
                if codes[i] == 48: bg = rgb(codes[i + 2])
                else: fg = rgb(codes[i + 2])
                i += 3
            else:
                i += 1
        style = 'background:rgb%s;color:rgb%s' % (bg, fg)
        continue
    if piece:
        piece = html.escape(piece)
        out.append('<span style="%s">%s</span>' % (style, piece) if style else piece)
lines = text.count('\n')
open(sys.argv[2], 'w', encoding='utf-8').write(
    '<!DOCTYPE html><meta charset="utf-8"><style>body{margin:0;background:#fdfdfd}'
    'pre{margin:12px;font:16px/1.25 "Noto Sans Mono CJK JP",monospace;color:#1a1a1a}</style>'
    '<pre>' + ''.join(out) + '</pre>')
print(lines)
PY
lines=$(grep -c '' matrix.txt)
profile=$(mktemp -d)
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
chromium --headless=new --disable-gpu --no-first-run --hide-scrollbars "${sandbox[@]}" \
  --user-data-dir="$profile" --window-size=800,$((lines * 20 + 24)) \
  --screenshot="$output" "file://$work/page.html" >/dev/null 2>&1
rm -rf "$profile"
echo "$output"
