#!/usr/bin/env bash
# CI: the benchmark command runs from start to end on a small board. It proves
# the command works; its figures are not checked (benchmarks are never tests).
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v tmux >/dev/null || { echo "bench_smoke: tmux is missing" >&2; exit 1; }
if [ ! -f /usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkConfig.cmake ] &&
   ! ls /usr/lib/*/cmake/benchmark/benchmarkConfig.cmake >/dev/null 2>&1; then
  if command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q libbenchmark-dev >/dev/null
  fi
fi
out=$(timeout 600 bench/run --smoke)
echo "$out"
grep -q "download pass faster than awk" <<< "$out"
grep -q "^BM_" <<< "$out"
