#!/usr/bin/env bash
# tools/run.sh passes its arguments to the program, each as one word, and with none starts the
# menus: run here from a copy of the tree whose build and cmake only record what they are given,
# so the test neither builds nor touches the real build folder.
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
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\npwd\nfor word in "$@"; do printf "[%%s]\\n" "$word"; done\n' \
  >"$work/tree/build/matchup"
chmod +x "$work/bin/cmake" "$work/tree/build/matchup"
cd "$work/folder"
got=$(PATH="$work/bin:$PATH" bash "$work/tree/tools/run.sh" report --own "霊 夢" '')
expected=$(printf '%s\n[report]\n[--own]\n[霊 夢]\n[]' "$work/folder")
[ "$got" = "$expected" ] || fail "run.sh passed: $got"
got=$(PATH="$work/bin:$PATH" bash "$work/tree/tools/run.sh")
[ "$got" = "$work/folder" ] || fail "run.sh without arguments passed: $got"
echo "run.sh passes its arguments as they are, in the folder it is called from"
