#!/usr/bin/env bash
# Builds the benchmarks and prints the whole-process ratios to `wc -l`, the cost of serve's
# update after one record as a ratio to reading the log whole, then the microbenchmarks. Arguments go to the whole-process benchmark (the log sizes to try).
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$src" -B "$src/build-bench" -DCMAKE_BUILD_TYPE=Release -DMATCHUP_BENCH=ON \
  -DMATCHUP_TESTS=OFF --log-level=WARNING >&2
cmake --build "$src/build-bench" -j 4 >&2
"$src/build-bench/bench/whole_process" "$@"
"$src/build-bench/bench/follow_bench" 100000 1000000 10000000
"$src/build-bench/bench/micro_bench"
