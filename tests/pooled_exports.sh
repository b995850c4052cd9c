#!/usr/bin/env bash
# Runs the README's query over pooled exports in DuckDB's node package (pooled_exports_test.mjs):
#   pooled_exports.sh MATCHUP_EXE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/skip.sh"
command -v node >/dev/null || skip "node is not installed (nodejs)"
major=$(node -p 'process.versions.node.split(".")[0]')
[ "$major" -ge 18 ] || skip "node $major has no test runner of its own: node 18 or later is needed"
[ -d "$here/node_modules/@duckdb/node-api" ] ||
  skip "@duckdb/node-api is not installed: run npm ci --ignore-scripts in tests/"
# The package's native part comes prebuilt for the platform, as an optional dependency.
(cd "$here" && node -e "import('@duckdb/node-api')" >/dev/null 2>&1) ||
  skip "@duckdb/node-api has no native part for this platform ($(node -p 'process.platform + "-" + process.arch'))"
# The matches are recorded at set times.
export MATCHUP_LIBFAKETIME=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -e "$MATCHUP_LIBFAKETIME" ] || skip "libfaketime is not installed (faketime)"
export MATCHUP_EXE=$1
cd "$here"
exec node --test pooled_exports_test.mjs
