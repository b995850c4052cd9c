#!/usr/bin/env bash
# Builds matchup when needed and starts it in the current folder, where score.txt is kept, with
# the arguments given (none: the menus).
# The build says nothing unless it fails, so the screen shows only the program; the program
# itself speaks the terminal's encoding.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$src/build"
messages=$(mktemp)
trap 'rm -f "$messages"' EXIT
if ! { cmake -S "$src" -B "$build" && cmake --build "$build" --target matchup -j 4; } \
  >"$messages" 2>&1; then
  cat "$messages" >&2
  echo "matchup could not be built; the messages above say why" >&2
  exit 1
fi
rm -f "$messages"
trap - EXIT
exec "$build/matchup" "$@"
