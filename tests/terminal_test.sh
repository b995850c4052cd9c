#!/usr/bin/env bash
# Real terminals through tmux, with matchup run directly as the README's run command runs it.
# Under a UTF-8 locale, or one that names no charset (C), every menu, the echo, the report and
# the error message must read as Japanese on the screen; with MATCHUP_ENCODING=shift_jis the
# terminal must get the very Shift_JIS bytes that a pipe gets. score.txt holds Shift_JIS always.
#   terminal_test.sh PROGRAM
set -euo pipefail
program=$1

source "$(dirname "${BASH_SOURCE[0]}")/skip.sh"
command -v iconv >/dev/null || skip "iconv is not installed"
source "$(dirname "${BASH_SOURCE[0]}")/tmux.sh" terminal
unset LC_ALL LC_CTYPE MATCHUP_ENCODING
export LANG=C.UTF-8
answer() { tmux_ send-keys -t "$1" "$2" Enter; }
# A session of its own for each run, in its own folder: start NAME FOLDER COMMAND
start() {
  mkdir -p "$2"
  if tmux_ has-session 2>/dev/null; then
    tmux_ new-session -d -s "$1" -x 160 -y 60 "cd '$2' && $3; sleep 60"
  else
    tmux_ -f /dev/null new-session -d -s "$1" -x 160 -y 60 "cd '$2' && $3; sleep 60"
  fi
}

# --- Readable: every dialog under C.UTF-8, with no converter in between.
start readable "$work/readable" "'$program'"
t=readable
wait_for $t "1:勝敗カウント　2:勝率出力　3:終了"
answer $t 1
wait_for $t "勝敗をカウントします"
wait_for $t "使用キャラを選択して下さい"
wait_for $t "a:霊夢　　　b:魔理沙　　c:咲夜　　　d:アリス　　e:パチュリー f:妖夢"
wait_for $t "g:レミリア　h:幽々子　　i:紫　　　　j:萃香　　　k:美鈴　　　l:戻る"
answer $t e
wait_for $t "対戦相手のキャラを選択して下さい"
wait_for $t "k:美鈴　　　 l:戻る"
answer $t i
wait_for $t "勝敗結果を入力して下さい"
wait_for $t "1:勝ち　　　2:負け　　　3:キャンセル"
answer $t 1
wait_for $t "    1戦目 パチュリー vs 紫          勝"
answer $t a
answer $t b
answer $t 3
wait_for $t "キャンセルしました"
answer $t l
wait_for $t "戻ります"
answer $t 2
wait_for $t "勝率を表示します"
wait_for $t "l:全キャラ　m:戻る"
answer $t e
wait_for $t "計算の対象にする最新試合数を入力して下さい"
wait_for $t "(全試合の場合はaを入力)"
answer $t a
wait_for $t "使用キャラ パチュリー"
wait_for $t "霊夢 未遭遇"
wait_for $t "紫 1勝0敗 勝率100.00%"
answer $t 2
answer $t l
answer $t x
wait_for $t "みょんな値が入力されました"
answer $t 3
wait_for $t "終了します"
if screen $t | grep -qF $'\xef\xbf\xbd'; then
  fail "the screen shows a character that did not convert" $t
fi
expected=$(printf '    1戦目 パチュリー vs 紫          勝\r\n' | iconv -f UTF-8 -t CP932 | od -An -tx1)
actual=$(od -An -tx1 "$work/readable/score.txt")
[ "$expected" = "$actual" ] || fail "score.txt is not the Shift_JIS line: $actual"

# The error a player meets when score.txt cannot be opened, and a locale whose name says UTF-8
# though it is not installed here.
mkdir -p "$work/error/score.txt"
start error "$work/error" "LANG=ja_JP.UTF-8 '$program'"
wait_for error "score.txtを開けませんでした"

# macOS's LC_CTYPE=UTF-8, a bare charset that names no installed locale, comes before LANG.
start bare_charset "$work/bare_charset" "LC_CTYPE=UTF-8 '$program'"
wait_for bare_charset "1:勝敗カウント　2:勝率出力　3:終了"

# --- Bytes: the terminal gets what a pipe gets, or its UTF-8 where the terminal reads that.
# Echo and output processing are off, so the pane's output is the program's bytes alone; the
# program starts only once the pane is being recorded.
input=$'1\ne\ni\n1\na\nb\n3\nl\n2\ne\na\n2\nl\nx\n3\n'
mkdir -p "$work/pipe"
(cd "$work/pipe" && printf '%s' "$input" | LANG=C "$program" >"$work/pipe.out")
iconv -f CP932 -t UTF-8 "$work/pipe.out" >"$work/pipe.utf8"
menu_sjis=$(printf '1:勝敗カウント' | iconv -f UTF-8 -t CP932)
LC_ALL=C grep -qF "$menu_sjis" "$work/pipe.out" || fail "the pipe did not get Shift_JIS"

# bytes_run NAME SETTINGS EXPECTED_FILE
bytes_run() {
  # The pane says when its echo is off: "go" typed before that would be echoed and recorded.
  start "$1" "$work/$1" "stty -echo -opost; touch '$work/$1.quiet'; read go; $2 '$program'"
  for _ in $(seq 1 400); do
    [ -e "$work/$1.quiet" ] && break
    sleep 0.05
  done
  [ -e "$work/$1.quiet" ] || fail "$1: the pane never turned its echo off" "$1"
  tmux_ pipe-pane -t "$1" -O "cat >'$work/$1.out'"
  answer "$1" go
  tmux_ send-keys -t "$1" -l "$input"
  for _ in $(seq 1 400); do
    if cmp -s "$work/$1.out" "$3"; then break; fi
    sleep 0.05
  done
  tmux_ pipe-pane -t "$1"
  cmp "$work/$1.out" "$3" || fail "$1: the terminal got other bytes than $(basename "$3")"
  cmp "$work/$1/score.txt" "$work/pipe/score.txt" || fail "$1: score.txt differs"
}
bytes_run plain_locale "LANG=C" "$work/pipe.utf8"
bytes_run forced_shift_jis "MATCHUP_ENCODING=shift_jis" "$work/pipe.out"
bytes_run shift_jis_locale "LANG=ja_JP.SJIS" "$work/pipe.out"
bytes_run utf8_locale "" "$work/pipe.utf8"
bytes_run forced_utf8 "LANG=C MATCHUP_ENCODING=utf-8" "$work/pipe.utf8"

echo "the terminal shows Japanese under UTF-8 and gets Shift_JIS unchanged otherwise;" \
  "score.txt holds Shift_JIS"
