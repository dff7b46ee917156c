#!/usr/bin/env bash
# CI: the C++ sources are formatted as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/check-format
