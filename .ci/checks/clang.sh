#!/usr/bin/env bash
# CI: the program and every test built with clang++ as well, warnings as
# errors, in build-clang/, and the tests run there. A second compiler finds
# warnings and undefined behaviour the first lets pass.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/need-packages clang cmake ninja-build libncurses-dev libgtest-dev nlohmann-json3-dev tmux python3
cmake -S . -B build-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUIBO_WERROR=ON >/dev/null
cmake --build build-clang
QUIBO_THREADS=2 ctest --test-dir build-clang --output-on-failure -j2
