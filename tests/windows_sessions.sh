#!/usr/bin/env bash
# The whole session suite against the Windows build, under Wine: the same transcripts, with the
# console's CR LF line ends, and the same bytes in score.txt.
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
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
if ! start_wine; then
  # A prefix left half made by an interrupted run: make it anew.
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  start_wine
fi

MATCHUP_COMMAND="wine $src/build-windows/matchup.exe" MATCHUP_CONSOLE_CRLF=1 "$session_tests"
