#!/usr/bin/env bash
# Runs the unit tests of the pages' scripts (serve/web/*_test.mjs) in node's own test runner:
#   web_scripts.sh WEB_DIR
# They need node alone, none of the browser tests' modules.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../skip.sh"
command -v node >/dev/null || skip "node is not installed (nodejs)"
major=$(node -p 'process.versions.node.split(".")[0]')
[ "$major" -ge 18 ] || skip "node $major has no test runner of its own: node 18 or later is needed"
cd "$1"
exec node --test ./*_test.mjs
