#!/usr/bin/env bash
# Runs the tests of `matchup serve --lan` (lan_test.mjs), which make network namespaces of their
# own and so need root and iproute2; curl and zbarimg (zbar-tools) play the phone and its camera:
#   lan.sh MATCHUP_EXE [SCREENSHOT_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../skip.sh"
[ "$(id -u)" -eq 0 ] || skip "the network namespaces of the --lan tests need root"
command -v ip >/dev/null || skip "ip is not installed (iproute2)"
probe="mu-probe-$$"
ip netns add "$probe" 2>/dev/null || skip "this system refuses to make a network namespace"
ip netns del "$probe"
command -v curl >/dev/null || skip "curl is not installed"
command -v zbarimg >/dev/null || skip "zbarimg is not installed (zbar-tools)"
command -v python3 >/dev/null || skip "python3 is not installed"
MATCHUP_SERVE_TESTS=lan_test.mjs exec bash "$here/run.sh" "$@"
