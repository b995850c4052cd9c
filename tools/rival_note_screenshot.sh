#!/usr/bin/env bash
# Makes doc/matchup-serve-rival-note.png, the app with a rival typed and the chosen pairing's
# notes shown: taken by the rivals' and notes' browser test (tests/serve/rivals_notes_test.mjs)
# from the program's own pages, in headless Chromium.
#   tools/rival_note_screenshot.sh PROGRAM [DOC_FOLDER]
set -euo pipefail
program=$(realpath "$1")
doc=$(realpath -m "${2:-$(dirname "$0")/../doc}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
MATCHUP_SERVE_TESTS=rivals_notes_test.mjs bash "$(dirname "$0")/../tests/serve/run.sh" "$program" "$work" >/dev/null
cp "$work/matchup-serve-rival-note.png" "$doc/matchup-serve-rival-note.png"
echo "$doc/matchup-serve-rival-note.png"
