#!/usr/bin/env bash
# Runs the tests of `matchup serve` in node against one build of the program:
#   run.sh MATCHUP_EXE [SCREENSHOT_DIR]
# MATCHUP_WRAPPER in the environment runs it under another command ("wine" for the Windows build).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../skip.sh"
command -v node >/dev/null || skip "node is not installed (nodejs)"
tests=${MATCHUP_SERVE_TESTS:-serve_test.mjs}
# Only the tests in a browser need puppeteer-core.
[[ " $tests " != *" serve_test.mjs "* && " $tests " != *" overlay_test.mjs "* ]] || [ -d "$here/../node_modules/puppeteer-core" ] ||
  skip "puppeteer-core is not installed: run npm ci --ignore-scripts in tests/"
export MATCHUP_EXE=$1
if [ -n "${2:-}" ]; then
  mkdir -p "$2"
  export MATCHUP_SCREENSHOT_DIR=$2
fi
cd "$here"
source "$here/scratch_check.sh"
status=0
# shellcheck disable=SC2086  # the tests' names, one word each
node --test $tests || status=$?
no_scratch_left || status=1
exit "$status"
