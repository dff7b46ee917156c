#!/usr/bin/env bash
# CI: the download pass on two threads under ThreadSanitizer, in build-tsan/:
# every test that counts a log (in-process and whole runs of the built
# program), each run on two threads (QUIBO_THREADS=2), so that a data race
# between the two counting threads fails the check.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/need-packages cmake g++ ninja-build libncurses-dev libgtest-dev nlohmann-json3-dev tmux python3
cmake -S . -B build-tsan -G Ninja -DQUIBO_TSAN=ON -DQUIBO_WERROR=ON >/dev/null
cmake --build build-tsan
QUIBO_THREADS=2 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j2 \
  -R 'LogHalves|TwoThreads|DownloadPass|StatusWindow|CountStore|RecentWindow|RecentRun|RunDownload|BenchOutputs|DownloadRun|Interrupted|SignalStop'
