#!/usr/bin/env bash
# Makes doc/matchup-serve-overlay-layouts.png, the overlay's layouts and a template over a busy
# picture as a streaming program lays them over a game, and doc/matchup-serve-streaming.png, the
# app's streaming panel: taken by the overlay's browser test (tests/serve/overlay_test.mjs) from
# the program's own pages, in headless Chromium.
#   tools/overlay_screenshots.sh PROGRAM [DOC_FOLDER]
set -euo pipefail
program=$(realpath "$1")
doc=$(realpath -m "${2:-$(dirname "$0")/../doc}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
MATCHUP_SERVE_TESTS=overlay_test.mjs bash "$(dirname "$0")/../tests/serve/run.sh" "$program" "$work" >/dev/null
for picture in matchup-serve-overlay-layouts.png matchup-serve-streaming.png; do
  cp "$work/$picture" "$doc/$picture"
  echo "$doc/$picture"
done
