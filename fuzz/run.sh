#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one on its seed corpus.
#   fuzz/run.sh [--smoke | --time SECONDS] [--build DIR] [TARGET...]
# --smoke runs each target for 20 seconds, --time for SECONDS (default 60).
# The build goes to build-fuzz/ in the tree unless --build names a folder;
# the targets are config_reader log_counts dir_rewrite board_records
# read_line export_rows (all of them when none is named). Working corpora grow in
# BUILD/fuzz-corpus/<target>, logs go to BUILD/fuzz-logs/<target>.log and
# inputs that fail to BUILD/fuzz-artifacts/. Fails on any crash, hang, leak
# or sanitizer report, or on a broken property.
set -euo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)

seconds=60
build="$tree/build-fuzz"
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) seconds=20 ;;
    --time)
      [ $# -ge 2 ] || { echo "fuzz/run.sh: --time needs SECONDS" >&2; exit 2; }
      seconds=$2
      shift
      ;;
    --build)
      [ $# -ge 2 ] || { echo "fuzz/run.sh: --build needs a folder" >&2; exit 2; }
      build=$(mkdir -p "$2" && cd "$2" && pwd)
      shift
      ;;
    -h | --help)
      sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    -*) echo "fuzz/run.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
all_targets=(config_reader log_counts dir_rewrite board_records read_line export_rows)
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  case " ${all_targets[*]} " in
    *" $t "*) ;;
    *) echo "fuzz/run.sh: no target $t (targets: ${all_targets[*]})" >&2; exit 2 ;;
  esac
done

command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ is missing (Debian: clang)" >&2; exit 1; }
if ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  echo "fuzz/run.sh: the libFuzzer runtime is missing (Debian: libclang-rt-14-dev)" >&2
  exit 1
fi

cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUIBO_FUZZ=ON \
  -DQUIBO_WERROR=ON >/dev/null
cmake --build "$build" -j2 --target fuzz_targets mkboard

bash "$tree/fuzz/seed_corpus.sh" "$build/mkboard" "$build/fuzz-seeds"

mkdir -p "$build/fuzz-logs" "$build/fuzz-artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
# The targets make their scratch folders in TMPDIR. Every input writes and
# syncs small files: in memory (/dev/shm) that runs about ten times faster
# than on a disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d /dev/shm/quibo-fuzz-XXXXXX)
else
  scratch=$(mktemp -d "$build/fuzz-tmp-XXXXXX")
fi
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

failed=()
for t in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$t"
  log="$build/fuzz-logs/$t.log"
  mkdir -p "$corpus"
  echo "== fuzz_$t for ${seconds}s"
  status=0
  nice -n 10 "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$t-" \
    "$corpus" "$build/fuzz-seeds/$t" "$tree/fuzz/seeds/$t" >"$log" 2>&1 || status=$?
  # The last coverage line and the final figures.
  grep -E '^#[0-9]+' "$log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
  if [ "$status" -ne 0 ] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|fuzz property broken' "$log"; then
    echo "fuzz_$t FAILED (exit $status); the end of $log:"
    tail -n 40 "$log"
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz/run.sh: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz/run.sh: ${#targets[@]} targets ran ${seconds}s each without a finding"
