#!/usr/bin/env bash
# The kill test, short: 30 killed runs on a small board on its first night
# (the database is recreated) and 30 on its second (the database is updated).
set -euo pipefail
cd "$(dirname "$0")/../.."
tests/kill_test.sh --build build small 30
tests/kill_test.sh --build build --second-night --seed 2 small 30
