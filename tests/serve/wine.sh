#!/usr/bin/env bash
# The Windows build's server under Wine, driven from Linux by tests/serve/wine_test.mjs.
#   wine.sh SOURCE_DIR LINUX_MATCHUP WORK_DIR
set -euo pipefail
src=$1
export MATCHUP_REFERENCE_EXE=$2
work=$3
source "$src/tests/skip.sh"
command -v x86_64-w64-mingw32-g++ >/dev/null || skip "MinGW-w64 is not installed (g++-mingw-w64-x86-64)"
command -v wine >/dev/null || skip "Wine is not installed (wine)"
command -v node >/dev/null || skip "node is not installed (nodejs)"
(cd "$src" && cmake --preset windows --log-level=WARNING && cmake --build --preset windows -j 4) >&2
export WINEDEBUG=-all
export WINEPREFIX="$work/wine-prefix-serve"
mkdir -p "$WINEPREFIX"
# Wine finds its server by a socket under TMPDIR, which the node tests' runner sets to a folder of
# the run's own: set before the server starts, so that it, every program the tests run under Wine
# and its end below all meet the one server. Ended under another TMPDIR, it was never found, and
# stayed with its services after the test.
source "$src/tests/serve/scratch_check.sh"
end_wine() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}
trap end_wine EXIT
start_wine() {
  wineserver -p 30 </dev/null >/dev/null 2>&1
  wineboot -i </dev/null >/dev/null 2>&1
}
if ! start_wine; then
  # A prefix left half made by an interrupted run: make it anew.
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  start_wine
fi
# A Windows program that holds a file open as a reader may.
x86_64-w64-mingw32-gcc -municode -O2 -o "$work/hold_open.exe" "$src/tests/serve/hold_open.c"
export MATCHUP_HOLD_OPEN_EXE="$work/hold_open.exe"
export MATCHUP_EXE="$src/build-windows/matchup.exe" MATCHUP_WRAPPER=wine
cd "$src/tests/serve"
# A new prefix loses its first launches of a browser through ShellExecute (seen on every new
# prefix here, on none that had served once): one launch, its outcome not checked, before the
# tests, so that they test the program rather than the prefix's first minute.
if [ ! -e "$WINEPREFIX/.browser-launched" ]; then
  node --test --test-name-pattern='^--open under Wine' wine_test.mjs >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.browser-launched"
fi
status=0
node --test wine_test.mjs || status=$?
# Its socket goes with the scratch folder.
end_wine
no_scratch_left || status=1
exit "$status"
