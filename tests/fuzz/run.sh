#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (seconds, default 60)
# from its seed corpus; any crash or broken property fails the run and leaves the input that
# caused it in the build folder.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-60}
build="$src/build-fuzz"
CXX=clang++ cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMATCHUP_FUZZ=ON \
  -DMATCHUP_TESTS=OFF --log-level=WARNING
cmake --build "$build" -j 4
for target in report session serve; do
  # The server's target is built only where its libraries are (CI has them).
  if [ ! -x "$build/tests/fuzz/${target}_fuzz" ]; then
    echo "== $target: not built, as the server's libraries are missing" >&2
    [ -z "${CI:-}" ] || exit 1
    continue
  fi
  corpus="$build/corpus-$target"
  mkdir -p "$corpus"
  echo "== $target: ${seconds}s"
  (cd "$build" && "./tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
    -timeout=10 -print_final_stats=1 "$corpus" "$src/tests/fuzz/${target}_corpus")
done
