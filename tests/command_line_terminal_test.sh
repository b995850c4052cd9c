#!/usr/bin/env bash
# The command line on a real terminal, through tmux: the matrix is coloured there, and not with
# NO_COLOR set, --color=never nor into a pipe, and fits terminals of 80 and 120 columns;
# Japanese under the C locale; html refuses to dump the page on the screen; undo shows the last
# match, asks, and removes it only on "y",
# and refuses when a match was recorded while it was asking.
#   command_line_terminal_test.sh PROGRAM
set -euo pipefail
program=$1

source "$(dirname "${BASH_SOURCE[0]}")/skip.sh"
source "$(dirname "${BASH_SOURCE[0]}")/tmux.sh" command-line
unset LC_ALL LC_CTYPE MATCHUP_ENCODING NO_COLOR
export LANG=C.UTF-8

# A session of its own for each run, in the log's folder: [folder=F] [width=W] start NAME
# COMMAND. The command runs once "go" is typed, with echo off, so that what is recorded from the
# pane is its output alone.
start() {
  local config=()
  tmux_ has-session 2>/dev/null || config=(-f /dev/null)
  tmux_ "${config[@]}" new-session -d -s "$1" -x "${width:-160}" -y 40 \
    "cd '${folder:-$work/log}' && stty -echo; read go; $2; echo status=\$?; sleep 60"
  tmux_ pipe-pane -t "$1" -O "cat >'$work/$1.out'"
  tmux_ send-keys -t "$1" go Enter
}

mkdir -p "$work/log"
cd "$work/log"
"$program" record a b win >/dev/null
"$program" record a c loss >/dev/null
"$program" record k a win >/dev/null
cp score.txt "$work/three_matches.txt"
"$program" record d e win >/dev/null
cp score.txt "$work/four_matches.txt"
esc=$'\x1b['

# --- The matrix: coloured on the terminal only.
start coloured "'$program' matrix"
wait_for coloured "status=0"
grep -qF "$esc" "$work/coloured.out" || fail "the matrix on a terminal has no colour" coloured
start no_color "NO_COLOR=1 '$program' matrix"
wait_for no_color "status=0"
wait_for no_color "合計"
if grep -qF "$esc" "$work/no_color.out"; then fail "NO_COLOR=1 left the colour on" no_color; fi
start piped "'$program' matrix | cat"
wait_for piped "status=0"
wait_for piped "75.00%"
if grep -qF "$esc" "$work/piped.out"; then fail "the matrix into a pipe has colour" piped; fi

start never "'$program' matrix --color=never"
wait_for never "status=0"
if grep -qF "$esc" "$work/never.out"; then fail "--color=never left the colour on" never; fi

# --- Japanese on a terminal whose locale names no charset; no page dumped on the screen.
start c_locale "LANG=C '$program' report --own a"
wait_for c_locale "status=0"
wait_for c_locale "使用キャラ 霊夢"
start page "'$program' html"
wait_for page "status=2"
wait_for page "ページ (HTML) は画面に出しません: -o FILE でファイルに書き出すか、matchup html > FILE として下さい"
if grep -qF "<html" "$work/page.out"; then fail "the page went to the terminal" page; fi

# --- The matrix fits the terminal: a log where every own character has met most opponents,
# at 80 and 120 columns (COLUMNS unset, so the terminal's own size counts), no line reaches the
# last column and the figures of a cell are there.
mkdir -p "$work/many"
(
  cd "$work/many"
  for i in $(seq 0 329); do
    own=$(printf "\\x$(printf %x $((97 + i % 11)))")
    opponent=$(printf "\\x$(printf %x $((97 + (i * 7 / 11) % 11)))")
    outcome=win
    [ $((i % 3)) = 0 ] && outcome=loss
    "$program" record "$own" "$opponent" "$outcome" >/dev/null
  done
)
for w in 80 120; do
  folder="$work/many" width=$w start "fits_$w" "unset COLUMNS; '$program' matrix"
  wait_for "fits_$w" "status=0"
  widest=$(screen "fits_$w" | LC_ALL=C.UTF-8 wc -L)
  [ "$widest" -lt "$w" ] || fail "the matrix is $widest columns wide on a terminal of $w" "fits_$w"
  grep -qF "$esc" "$work/fits_$w.out" || fail "the fitted matrix has no colour" "fits_$w"
done
wait_for fits_120 "パチュリー"
wait_for fits_80 "a:霊夢"

# --- Undo: shows the last match and asks; "n" and a bare Enter keep it, "y" removes it.
# undo_answer NAME KEYS... : starts undo, waits for the question, answers.
undo_answer() {
  local name=$1
  shift
  start "$name" "'$program' undo"
  wait_for "$name" "    4戦目     アリス vs パチュリー  勝"
  wait_for "$name" "この試合を取り消しますか? (y/N)"
  tmux_ send-keys -t "$name" "$@"
}
undo_answer keep_on_n n Enter
wait_for keep_on_n "取り消しませんでした"
wait_for keep_on_n "status=1"
cmp -s score.txt "$work/four_matches.txt" || fail "undo removed a line on n" keep_on_n
undo_answer keep_on_enter Enter
wait_for keep_on_enter "取り消しませんでした"
wait_for keep_on_enter "status=1"
cmp -s score.txt "$work/four_matches.txt" || fail "undo removed a line on Enter" keep_on_enter
undo_answer remove_on_y y Enter
wait_for remove_on_y "取り消しました:"
wait_for remove_on_y "status=0"
cmp -s score.txt "$work/three_matches.txt" || fail "undo on y did not remove the last line alone" \
  remove_on_y

# A match recorded while undo asks: the line shown is no longer the last, so "y" removes
# nothing.
start changed "'$program' undo"
wait_for changed "    3戦目       美鈴 vs 霊夢        勝"
wait_for changed "この試合を取り消しますか? (y/N)"
"$program" record d e win >/dev/null
tmux_ send-keys -t changed y Enter
wait_for changed "確認の間に記録が変わったので取り消しません"
wait_for changed "status=1"
cmp -s score.txt "$work/four_matches.txt" || fail "undo removed a line it had not shown" changed

echo "the matrix is coloured on a terminal alone and fits it; undo asks, and removes only the line it showed"
