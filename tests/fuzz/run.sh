#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them side by side, one core each, for a bounded
# time (seconds, default 60) from their seed corpora; any crash or broken property fails the
# run and leaves the input that caused it in the build folder. Each target's output goes to
# fuzz-TARGET.log there; its last lines are shown when it fails.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-60}
build="$src/build-fuzz"
CXX=clang++ cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMATCHUP_FUZZ=ON \
  -DMATCHUP_TESTS=OFF --log-level=WARNING
cmake --build "$build" -j 4
targets=()
for target in report session serve; do
  # The server's target is built only where its libraries are (CI has them).
  if [ ! -x "$build/tests/fuzz/${target}_fuzz" ]; then
    echo "== $target: not built, as the server's libraries are missing" >&2
    [ -z "${CI:-}" ] || exit 1
    continue
  fi
  targets+=("$target")
done
pids=()
echo "== ${targets[*]}: ${seconds}s each, side by side"
for target in "${targets[@]}"; do
  corpus="$build/corpus-$target"
  mkdir -p "$corpus"
  # The corpus and the seeds by absolute paths: the targets change their current folder.
  (cd "$build" && exec "./tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$build/" "$corpus" \
    "$src/tests/fuzz/${target}_corpus") >"$build/fuzz-$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "== $target: $(grep -E '^Done [0-9]+ runs' "$build/fuzz-$target.log" || echo done)"
  else
    failed=1
    echo "== $target FAILED; the end of $build/fuzz-$target.log:"
    tail -n 60 "$build/fuzz-$target.log"
  fi
done
exit "$failed"
