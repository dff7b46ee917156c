#!/usr/bin/env bash
# CI: every fuzz target builds with clang and runs for a short while on its
# seed corpus without a crash, hang, leak or sanitizer report (the long runs
# are made by hand; see docs/FUZZING.md).
set -euo pipefail
cd "$(dirname "$0")/../.."
fuzz/run.sh --smoke
