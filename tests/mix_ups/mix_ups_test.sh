#!/usr/bin/env bash
# Own character, opponent and outcome are types apart: the right calls build, and each mix-up
# in mix_ups.cpp fails to build at the line that makes it, not elsewhere.
#   mix_ups_test.sh BUILD_DIR COUNT
set -uo pipefail
build=$1
count=$2
failed=0
if ! said=$(cmake --build "$build" --target mix_ups.0 2>&1); then
  echo "the right calls do not build:" >&2
  echo "$said" >&2
  exit 1
fi
for n in $(seq 1 "$count"); do
  if said=$(cmake --build "$build" --target "mix_ups.$n" 2>&1); then
    echo "mix-up $n builds" >&2
    failed=1
  elif ! grep -q "error" <<<"$said" || ! grep -q "// mix-up $n:" <<<"$said"; then
    echo "mix-up $n failed to build, but not at its own line:" >&2
    echo "$said" >&2
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "the right calls build; none of the $count mix-ups does"
exit $failed
