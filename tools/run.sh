#!/usr/bin/env bash
# Builds matchup when needed and starts it in the current folder, where score.txt is kept, with
# the arguments given (none: the menus).
# While it builds it says so in one line on standard error, since a first build takes a while;
# the build's own messages show only when it fails, so the screen shows only the program. The
# program itself speaks the terminal's encoding.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$src/build"
messages=$(mktemp)
trap 'rm -f "$messages"' EXIT
said=""
failed() {
  cat "$messages" >&2
  echo "matchup could not be built; the messages above say why" >&2
  exit 1
}
building() {
  [ -n "$said" ] || echo "ビルドしています…" >&2
  said=1
}
# Once configured, the build runs cmake again itself when the tree asks for it; whether it has
# work to do shows in its first line of work.
watch_build() {
  local line
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$messages"
    case $line in
      *Building* | *Linking* | *Re-running* | *Configuring*) building ;;
    esac
  done
}
if [ ! -f "$build/CMakeCache.txt" ]; then
  building
  cmake -S "$src" -B "$build" >"$messages" 2>&1 || failed
fi
cmake --build "$build" --target matchup -j 4 2>&1 | watch_build || failed
rm -f "$messages"
trap - EXIT
exec "$build/matchup" "$@"
