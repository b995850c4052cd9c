#!/usr/bin/env bash
# `matchup serve` as a player starts it in a terminal: the address on its first line, the server
# answering at it, and Ctrl+C ending it with status 0 and the terminal given back.
#   terminal_test.sh PROGRAM
set -euo pipefail
program=$1

source "$(dirname "${BASH_SOURCE[0]}")/../skip.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../tmux.sh" serve
command -v curl >/dev/null || skip "curl is not installed (curl)"
export LANG=C.UTF-8

mkdir -p "$work/log"
tmux_ -f /dev/null new-session -d -s serve -x 120 -y 20 \
  "cd '$work/log' && XDG_CONFIG_HOME='$work/config' '$program' serve --port 0; echo status=\$?; sleep 60"
wait_for serve "http://127.0.0.1:"
address=$(screen serve | grep -o 'http://127\.0\.0\.1:[0-9]*/?token=[A-Za-z0-9_-]*' | head -1)
[ -n "$address" ] || fail "no address on the screen" serve
port=${address#http://127.0.0.1:}
port=${port%%/*}
token=${address##*token=}
[ ${#token} -ge 22 ] || fail "a token of ${#token} characters holds fewer than 128 bits" serve
answer=$(curl -s -X POST -H "X-Matchup-Token: $token" \
  -d '{"own": "a", "opponent": "b", "outcome": "win"}' "http://127.0.0.1:$port/api/record")
[ "$answer" = '{"line": "    1戦目       霊夢 vs 魔理沙      勝", "number": 1, "date_kept": true}' ] ||
  fail "the record answered: $answer" serve
tmux_ send-keys -t serve C-c
wait_for serve "status=0"
echo "serve printed its address, recorded, and ended on Ctrl+C with status 0"
