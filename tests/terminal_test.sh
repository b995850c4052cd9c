#!/usr/bin/env bash
# A real terminal: tmux gives matchup a UTF-8 pseudo-terminal through the start script, which
# puts luit in between. The screen must read as Japanese, and a match recorded through it must
# reach score.txt in Shift_JIS.
#   terminal_test.sh START_SCRIPT PROGRAM
set -euo pipefail
start=$1
program=$2

source "$(dirname "${BASH_SOURCE[0]}")/skip.sh"
command -v tmux >/dev/null || skip "tmux is not installed"
command -v luit >/dev/null || skip "luit is not installed"

dir=$(mktemp -d)
socket="matchup-terminal-$$"
export LANG=C.UTF-8
tmux_() { tmux -u -L "$socket" "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

tmux_ -f /dev/null new-session -d -x 160 -y 60 "cd '$dir' && '$start' '$program'; sleep 60"

screen() { tmux_ capture-pane -p -J -t 0; }
wait_for() {
  for _ in $(seq 1 200); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  echo "the screen never showed: $1" >&2
  echo "--- screen ---" >&2
  screen >&2
  exit 1
}
answer() {
  tmux_ send-keys -t 0 "$1" Enter
}

wait_for "1:勝敗カウント　2:勝率出力　3:終了"
answer 1
wait_for "g:レミリア　h:幽々子　　i:紫　　　　j:萃香　　　k:美鈴　　　l:戻る"
answer e
wait_for "対戦相手のキャラを選択して下さい"
answer i
wait_for "1:勝ち　　　2:負け　　　3:キャンセル"
answer 1
wait_for "    1戦目 パチュリー vs 紫          勝"
answer l
answer 3
wait_for "終了します"

expected=$(printf '    1戦目 パチュリー vs 紫          勝\r\n' | iconv -f UTF-8 -t CP932 | od -An -tx1)
actual=$(od -An -tx1 "$dir/score.txt")
if [ "$expected" != "$actual" ]; then
  echo "score.txt is not the Shift_JIS line: $actual" >&2
  exit 1
fi
echo "terminal shows Japanese; score.txt holds Shift_JIS"
