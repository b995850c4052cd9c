#!/usr/bin/env bash
# tools/run.sh passes its arguments to the program, each as one word, and with none starts the
# menus; it says in one line on standard error that it builds while it does, and nothing when
# the program is built already. Run here from a copy of the tree whose build and cmake only
# record what they are given or print what the test says, so the test neither builds nor
# touches the real build folder.
#   run_script_test.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$1" >&2
  exit 1
}
mkdir -p "$work/tree/tools" "$work/tree/build" "$work/bin" "$work/folder"
cp "$src/tools/run.sh" "$work/tree/tools/run.sh"
# The fake build prints $BUILD_SAYS and ends with $BUILD_STATUS; configuring says nothing.
printf '#!/bin/sh\n[ "$1" = --build ] || exit 0\nprintf "%%b" "$BUILD_SAYS"\nexit "${BUILD_STATUS:-0}"\n' \
  >"$work/bin/cmake"
printf '#!/bin/sh\npwd\nfor word in "$@"; do printf "[%%s]\\n" "$word"; done\n' \
  >"$work/tree/build/matchup"
chmod +x "$work/bin/cmake" "$work/tree/build/matchup"
: >"$work/tree/build/CMakeCache.txt"
cd "$work/folder"
got=$(PATH="$work/bin:$PATH" bash "$work/tree/tools/run.sh" report --own "霊 夢" '')
expected=$(printf '%s\n[report]\n[--own]\n[霊 夢]\n[]' "$work/folder")
[ "$got" = "$expected" ] || fail "run.sh passed: $got"
got=$(PATH="$work/bin:$PATH" bash "$work/tree/tools/run.sh")
[ "$got" = "$work/folder" ] || fail "run.sh without arguments passed: $got"

# said_while_building CONFIGURED BUILD_SAYS BUILD_STATUS EXPECTED_STATUS EXPECTED_STDERR
said_while_building() {
  rm -f "$work/tree/build/CMakeCache.txt"
  [ "$1" = no ] || : >"$work/tree/build/CMakeCache.txt"
  local status=0
  BUILD_SAYS=$2 BUILD_STATUS=$3 PATH="$work/bin:$PATH" bash "$work/tree/tools/run.sh" \
    >/dev/null 2>"$work/stderr" || status=$?
  [ "$status" = "$4" ] || fail "run.sh ended with $status, not $4, when the build said: $2"
  [ "$(cat "$work/stderr")" = "$5" ] || fail "run.sh said on stderr: $(cat "$work/stderr")"
}
up_to_date='[ 96%] Built target matchup_core\n[100%] Built target matchup\n'
compiled='[  1%] Building CXX object CMakeFiles/matchup_core.dir/app/main.cpp.o\n[ 98%] Linking CXX executable matchup\n'
said_while_building yes "$up_to_date" 0 0 ""
said_while_building yes "$compiled" 0 0 "ビルドしています…"
said_while_building yes "-- Re-running CMake...\n-- Configuring done\n$compiled" 0 0 "ビルドしています…"
said_while_building no "$compiled" 0 0 "ビルドしています…"
said_while_building yes "main.cpp:1: error: expected ';'\n" 2 1 "$(printf '%s\n' "main.cpp:1: error: expected ';'" \
  "matchup could not be built; the messages above say why")"
echo "run.sh passes its arguments as they are, in the folder it is called from, and says that"
echo "it builds only while it builds"
