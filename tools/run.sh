#!/usr/bin/env bash
# Builds matchup when needed and starts it in the current folder, where score.txt is kept.
# Build messages go to standard error, so standard output carries only the program's bytes.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$src" -B "$src/build" --log-level=WARNING >&2
cmake --build "$src/build" --target matchup -j 4 >&2
exec "$src/tools/start.sh" "$src/build/matchup"
