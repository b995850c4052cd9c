#!/usr/bin/env bash
# Makes doc/matchup-serve-phone.png: the phone's page of `matchup serve --lan` at 390x844, as
# headless Chromium in a network namespace shows it after three matches, taken by the --lan
# test (tests/serve/lan_test.mjs) from the program's own pages. Needs root, for the namespaces.
#   tools/phone_screenshot.sh PROGRAM [OUTPUT.png]
set -euo pipefail
program=$(realpath "$1")
output=$(realpath -m "${2:-$(dirname "$0")/../doc/matchup-serve-phone.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$(dirname "$0")/../tests/serve/lan.sh" "$program" "$work"
cp "$work/matchup-serve-phone.png" "$output"
