#!/usr/bin/env bash
# The whole session suite against the Windows build, under Wine: the same transcripts, with the
# console's CR LF line ends, and the same bytes in score.txt. Then, on a real terminal, a stop on
# an error waits for Enter in a console of the program's own, and not in one started from a
# command prompt; and a console that shows escape sequences as text gets no colours.
#   windows_sessions.sh SOURCE_DIR SESSION_TESTS WORK_DIR
set -euo pipefail
src=$1
session_tests=$2
work=$3

source "$(dirname "${BASH_SOURCE[0]}")/skip.sh"
command -v x86_64-w64-mingw32-g++ >/dev/null || skip "MinGW-w64 is not installed (g++-mingw-w64-x86-64)"
command -v wine >/dev/null || skip "Wine is not installed (wine)"

(cd "$src" && cmake --preset windows --log-level=WARNING && cmake --build --preset windows -j 4) >&2

export WINEDEBUG=-all
export WINEPREFIX="$work/wine-prefix"
mkdir -p "$WINEPREFIX"
# Wine's server and its helper processes outlive the programs they run; started here with no
# inherited output, and stopped at the end, they hold no pipe of the test runner open.
start_wine() {
  wineserver -p 30 </dev/null >/dev/null 2>&1
  wineboot -i </dev/null >/dev/null 2>&1
}
socket="matchup-wine-$$"
tmux_() { tmux -u -L "$socket" "$@"; }
holder=""
trap 'tmux_ kill-server >/dev/null 2>&1 || true; wineserver -k >/dev/null 2>&1 || true
  [ -z "$holder" ] || kill "$holder" 2>/dev/null || true' EXIT
if ! start_wine; then
  # A prefix left half made by an interrupted run: make it anew.
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  start_wine
fi

# Now and then Wine fails to start a program at all (status 1, no output, a few milliseconds),
# whatever the program. The tests that failed run once more: a fault of matchup's fails again.
export MATCHUP_COMMAND="wine $src/build-windows/matchup.exe" MATCHUP_CONSOLE_CRLF=1
# What the Windows build skips is in this test's output; the list of reasons ctest prints is for
# the tests it runs itself.
unset MATCHUP_SKIP_REASONS
if ! "$session_tests" | tee "$work/sessions.log"; then
  failed=$(sed -n 's/^\[  FAILED  \] \([A-Za-z][^ ,]*\.[^ ,]*\).*/\1/p' "$work/sessions.log" | sort -u | paste -sd: -)
  [ -n "$failed" ] || exit 1
  echo "once more under Wine: $failed" >&2
  "$session_tests" --gtest_filter="$failed"
fi
unset MATCHUP_COMMAND MATCHUP_CONSOLE_CRLF

command -v tmux >/dev/null || skip "tmux is not installed, so the console of its own is not checked"
folder="$work/unopenable-log"
mkdir -p "$folder/score.txt"
exe=$(winepath -w "$src/build-windows/matchup.exe" 2>/dev/null)
screen() { tmux_ capture-pane -p -J -S - -t "$1"; }
# wait_for SESSION TEXT: Wine may take a while to start a program.
wait_for() {
  for _ in $(seq 1 600); do
    if screen "$1" | grep -qF -- "$2"; then return 0; fi
    sleep 0.1
  done
  echo "$1: the screen never showed: $2" >&2
  screen "$1" >&2
  exit 1
}
# waits_on_error NAME FOLDER [ARGUMENTS]: started in a console of its own, the program stops on
# its error and waits for Enter before it ends with a failing status; started from a command
# prompt, whose console stays open, it ends at once.
waits_on_error() {
  local name=$1 folder=$2
  shift 2
  local config=()
  tmux_ has-session 2>/dev/null || config=(-f /dev/null)
  tmux_ "${config[@]}" new-session -d -s "$name" -x 120 -y 30 \
    "cd '$folder' && wine '$exe' $*; echo status=\$?; sleep 60"
  wait_for "$name" "Enter"
  sleep 1
  if screen "$name" | grep -qF "status="; then
    echo "$name: a console of its own closed without waiting for Enter" >&2
    exit 1
  fi
  tmux_ send-keys -t "$name" Enter
  wait_for "$name" "status="
  if screen "$name" | grep -qF "status=0"; then
    echo "$name: the error ended with status 0" >&2
    exit 1
  fi
  tmux_ new-session -d -s "$name-prompt" -x 120 -y 30 \
    "cd '$folder' && wine cmd /c '$exe' $*; echo status=\$?; sleep 60"
  wait_for "$name-prompt" "status="
  if screen "$name-prompt" | grep -qF "Enter"; then
    echo "$name: a console shared with a command prompt waited for Enter" >&2
    exit 1
  fi
}
# The menus on a log they cannot open; a record on a log saved as UTF-16; serve on a port that
# is taken, here by a listener on the loopback that ends on its own.
waits_on_error menus "$folder"
folder="$work/log-in-utf16"
mkdir -p "$folder"
printf '\xff\xfe1\x00' >"$folder/score.txt"
waits_on_error record "$folder" record a b win
wait_for record "UTF-16"
python3 -c '
import socket, sys, time
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen()
print(listener.getsockname()[1], flush=True)
time.sleep(120)' >"$work/taken-port" &
holder=$!
for _ in $(seq 1 100); do [ -s "$work/taken-port" ] && break; sleep 0.1; done
waits_on_error serve "$folder" serve --port "$(cat "$work/taken-port")"
kill "$holder"
holder=""
# A build made without Boost's and nlohmann's headers has no server to stop: its serve says so
# and waits, as on the taken port above.
if [ -e /usr/include/boost/beast.hpp ] && [ -e /usr/include/nlohmann/json.hpp ]; then
# Stopped with Ctrl+C the server has done what it was asked: it ends at once, with status 0.
folder="$work/serve-stopped"
mkdir -p "$folder"
tmux_ new-session -d -s stopped -x 120 -y 30 \
  "cd '$folder' && wine '$exe' serve --port 0; echo status=\$?; sleep 60"
wait_for stopped "http://127.0.0.1:"
tmux_ send-keys -t stopped C-c
wait_for stopped "status=0"
# matchup-serve.cmd runs the program under cmd, so the window is the script's: the script waits
# for a key when the server stops on an error.
folder="$work/serve-script"
mkdir -p "$folder/score.txt"
cp "$src/build-windows/matchup.exe" "$src/packaging/matchup-serve.cmd" "$folder/"
tmux_ new-session -d -s script -x 120 -y 30 \
  "wine cmd /c '$(winepath -w "$folder/matchup-serve.cmd" 2>/dev/null)'; echo status=\$?; sleep 60"
wait_for script "score.txt"
wait_for script "key"
sleep 1
if screen script | grep -qF "status="; then
  echo "matchup-serve.cmd closed on an error without waiting for a key" >&2
  exit 1
fi
tmux_ send-keys -t script Enter
wait_for script "status="
fi

# Wine's console in a UTF-8 terminal, which shows bytes in the Windows build's code page as
# Latin-1: written in UTF-16, the echo, the help, the report and the menus read as Japanese; the
# page is not dumped on that console.
folder="$work/console-in-characters"
rm -rf "$folder"
mkdir -p "$folder"
tmux_ new-session -d -s characters -x 160 -y 60 \
  "cd '$folder' && export LANG=C.UTF-8 && wine '$exe' record a b win && wine '$exe' --help &&
   wine '$exe' report --own a; wine '$exe' html; echo html=\$?; wine '$exe'; echo status=\$?;
   sleep 60"
wait_for characters "    1戦目       霊夢 vs 魔理沙      勝"
wait_for characters "キャラはa～kか名前: a:霊夢 b:魔理沙 c:咲夜 d:アリス e:パチュリー f:妖夢"
wait_for characters "魔理沙          1      0  100.00%  20.65-100.00     1連勝         1         0"
wait_for characters "ページ (HTML) は画面に出しません"
# Refused, in a console of its own: it waits for Enter as every error does there.
wait_for characters "Enterキーを押すと終了します"
tmux_ send-keys -t characters Enter
wait_for characters "html=2"
wait_for characters "1:勝敗カウント　2:勝率出力　3:終了"
tmux_ send-keys -t characters 3 Enter
wait_for characters "終了します"
wait_for characters "status=0"

# Into a file, the command line follows the console's output code page: UTF-8 after chcp 65001,
# Shift_JIS under 932.
config=()
tmux_ has-session 2>/dev/null || config=(-f /dev/null)
tmux_ "${config[@]}" new-session -d -s code_pages -x 160 -y 30 \
  "cd '$folder' && wine cmd /c 'chcp 65001 & $exe report --own a > utf8.txt & chcp 932 & $exe report --own a > sjis.txt'; echo status=\$?; sleep 60"
wait_for code_pages "status=0"
head=$(printf '使用キャラ 霊夢\r\n')
[ "$(head -n 1 "$folder/utf8.txt")" = "$head" ] || {
  echo "after chcp 65001 the report in a file is not UTF-8" >&2
  od -c "$folder/utf8.txt" | head -3 >&2
  exit 1
}
[ "$(head -n 1 "$folder/sjis.txt")" = "$(printf '%s' "$head" | iconv -f UTF-8 -t CP932)" ] || {
  echo "under code page 932 the report in a file is not Shift_JIS" >&2
  od -c "$folder/sjis.txt" | head -3 >&2
  exit 1
}

# The matrix fits the console window it is shown in, 80 columns: every own character against
# most opponents, too wide for names over the columns, so letters head them under a legend.
# Without colour: Wine's console counts escape sequences as columns, which the Windows console,
# once told to, interprets.
folder="$work/console-width"
rm -rf "$folder"
mkdir -p "$folder"
letters=(a b c d e f g h i j k)
for i in "${!letters[@]}"; do
  for step in 0 5; do
    opponent=${letters[$(((i + step) % 11))]}
    (cd "$folder" && wine "$src/build-windows/matchup.exe" record "${letters[$i]}" "$opponent" win >/dev/null)
  done
done
tmux_ new-session -d -s width -x 80 -y 40 \
  "cd '$folder' && export LANG=C.UTF-8 && unset COLUMNS && wine '$exe' matrix --color=never;
   echo status=\$?; sleep 60"
wait_for width "status=0"
wait_for width "a:霊夢 b:魔理沙"
widest=$(screen width | LC_ALL=C.UTF-8 wc -L)
if [ "$widest" -ge 80 ]; then
  echo "the matrix is $widest columns wide in a console of 80" >&2
  screen width >&2
  exit 1
fi
# With colour left to the console: Wine's console takes the mode for escape sequences and still
# shows them as text, so the matrix comes without them, row for row as with --color=never.
tmux_ new-session -d -s colour -x 80 -y 40 \
  "cd '$folder' && export LANG=C.UTF-8 && unset COLUMNS NO_COLOR && wine '$exe' matrix;
   echo status=\$?; sleep 60"
wait_for colour "status=0"
if tmux_ capture-pane -p -e -t colour | grep -q $'\e\\[[0-9;]*[34]8;5;'; then
  echo "a console that shows escape sequences as text was given colours" >&2
  exit 1
fi
if [ "$(screen colour)" != "$(screen width)" ]; then
  echo "the matrix left to colour itself differs from the one without colour:" >&2
  screen colour >&2
  exit 1
fi
# The facts file beside the log holds the same bytes as the Linux build's (a6d1805f is the
# fingerprint of match 1, a beating b, as both write it), the date in the zone the C runtime is
# told (its own form of TZ: the name and the hours west of UTC).
folder="$work/facts"
rm -rf "$folder"
mkdir -p "$folder"
for zone in "JST-9 +09:00" "EST5 -05:00"; do
  read -r tz offset <<<"$zone"
  rm -f "$folder/score.txt" "$folder/score.meta.txt"
  (cd "$folder" && TZ=$tz wine "$src/build-windows/matchup.exe" record a b win >/dev/null)
  fact=$(sed -n 2p "$folder/score.meta.txt")
  if ! printf '%s\n' "$fact" | grep -qE "^1"$'\t'"a6d1805f"$'\t'"20[0-9-]{8}T[0-9:]{8}.{6}\$" ||
     [ "${fact: -6}" != "$offset" ]; then
    echo "under TZ=$tz the Windows build's facts file holds:" >&2
    cat -A "$folder/score.meta.txt" >&2
    exit 1
  fi
  if [ "$(sed -n 1p "$folder/score.meta.txt")" != "# matchup facts 1" ]; then
    echo "the Windows build's facts file does not start with its format's name" >&2
    exit 1
  fi
done
echo "a stop on an error waits for Enter only in a console of its own, for the menus and the"
echo "commands, and matchup-serve.cmd waits for a key; a console shows Japanese, and the matrix"
echo "fits the console's width, in colour only where the console shows colours; the facts file"
echo "is dated in the zone the C runtime is told"
