#!/usr/bin/env bash
# Kills quibo with SIGKILL at random moments of a nightly run and checks that
# nothing of the board is lost:
#   - after each kill every DIR file exists and holds either its old bytes or
#     the complete bytes an uninterrupted run writes; every .BAK holds a
#     complete earlier version of its DIR file;
#   - a normal run on the killed board then exits 0 and leaves every DIR file,
#     the database and the bulletin (the time of day in its second line aside)
#     as an uninterrupted run leaves them.
# Each kill works on a fresh copy of one generated board (DOS paths, so a copy
# is a board of its own under QUIBO_DRIVE_C). The configuration file is dated
# yesterday, so the download pass is due, as on a real night; the board is
# generated with today's date so that every run here agrees on "today".
#
# Usage: tests/kill_test.sh [--build DIR] [--seed N] [--baks YES|NO] [--second-night]
#                           [SIZE [KILLS]]
#   SIZE   small, demo or bench (default small)
#   KILLS  number of killed runs (default 200)
#   --build         the build folder holding quibo and mkboard (default build/)
#   --second-night  kill the night after a first complete run: the database
#                   is no longer empty, so the pass updates it
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
seed=1
baks=YES
second_night=no
size=small
kills=200
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --baks) baks="$2"; shift 2 ;;
    --second-night) second_night=yes; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -ge 1 ] && size="${positional[0]}"
[ ${#positional[@]} -ge 2 ] && kills="${positional[1]}"

quibo="$build/quibo"
mkboard="$build/mkboard"
for program in "$quibo" "$mkboard"; do
  [ -x "$program" ] || { echo "kill_test: $program is not built" >&2; exit 2; }
done

work="$(mktemp -d /tmp/rkXXXXXX)"
trap 'rm -rf "$work"' EXIT
pristine="$work/pristine"
reference="$work/reference"
copy="$work/copy"
config='C:\PCB\QUIBO.CFG'

failures=0
fail() {
  echo "FAIL (kill $1): $2" >&2
  failures=$((failures + 1))
}

now_ns() { date +%s%N; }

# Runs quibo on the board in folder $1 in plain mode, output to $1.out.
run_quibo() {
  QUIBO_DRIVE_C="$1" RETRY_COUNT=1 TERM=dumb "$quibo" "$config" >"$1.out" 2>&1
}

# The DIR files of a board: DIR1, DIR2, ... and UPLOAD of every conference,
# relative to the board's folder.
dir_files() {
  (cd "$1" && find PCB -type f \( -regex '.*/DIR[0-9]+' -o -name UPLOAD \) | sort)
}

# The bulletin with the time of day in its second line masked.
masked_bulletin() {
  sed '2s/([0-9][0-9]:[0-9][0-9])/(--:--)/' "$1"
}

"$mkboard" --out "$pristine" --size "$size" --seed "$seed" --paths dos --baks "$baks" \
  --config-date yesterday --today "$(date +%F)" >/dev/null
if [ $second_night = yes ]; then
  run_quibo "$pristine" || { echo "kill_test: the first night's run failed" >&2; exit 2; }
  (cd "$pristine" && find . -name '*.BAK' -delete)
  # The day's callers: the log's first 50 lines downloaded again today.
  log="$pristine/PCB/MAIN/DOWNLOAD.TXT"
  head -n 50 "$log" | awk -F, -v OFS=, -v day="$(date +%m-%d-%Y)" \
    '{ $1 = "(D)"; $3 = day; print }' >>"$log"
  touch -d "$(date -d yesterday +%F) 12:00" "$pristine/PCB/QUIBO.CFG"
fi
mapfile -t dirs < <(dir_files "$pristine")
[ ${#dirs[@]} -gt 0 ] || { echo "kill_test: the board has no DIR files" >&2; exit 2; }
if [ -n "$(cd "$pristine" && find . -name '*.BAK')" ]; then
  echo "kill_test: the generated board already has .BAK files" >&2
  exit 2
fi

# The uninterrupted run: its result and its length.
cp -a "$pristine" "$reference"
start=$(now_ns)
run_quibo "$reference" || { echo "kill_test: the uninterrupted run failed:" >&2;
                            cat "$reference.out" >&2; exit 2; }
run_ns=$(( $(now_ns) - start ))
bulletin=PCB/GEN/HOTFILES
database=PCB/QUIBO.DB
[ -f "$reference/$bulletin" ] || { echo "kill_test: no bulletin at $bulletin" >&2; exit 2; }
changed=0
for d in "${dirs[@]}"; do
  cmp -s "$pristine/$d" "$reference/$d" || changed=$((changed + 1))
done
[ $changed -gt 0 ] || { echo "kill_test: the run changes no DIR file" >&2; exit 2; }
echo "kill_test: $size board (second night: $second_night), ${#dirs[@]} DIR files" \
  "($changed rewritten), BAKS $baks," \
  "an uninterrupted run takes $((run_ns / 1000000)) ms; $kills kills"

# Kills spread over the run's length and a little past it.
span_ns=$(( run_ns * 11 / 10 ))
landed=0
declare -A stages  # where the kills landed: the pass stamped or not, DIR files new
test_start=$(now_ns)
for ((k = 1; k <= kills; k++)); do
  rm -rf "$copy" "$copy.out"
  cp -a "$pristine" "$copy"
  delay_ns=$(( (RANDOM * 32768 + RANDOM) % (span_ns + 1) ))
  QUIBO_DRIVE_C="$copy" RETRY_COUNT=1 TERM=dumb "$quibo" "$config" >"$copy.out" 2>&1 &
  pid=$!
  sleep "$(printf '%d.%09d' $((delay_ns / 1000000000)) $((delay_ns % 1000000000)))"
  if kill -KILL "$pid" 2>/dev/null; then :; fi
  status=0
  wait "$pid" 2>/dev/null || status=$?
  [ $status -eq 137 ] && landed=$((landed + 1))
  stamped=no
  [ "$copy/PCB/QUIBO.CFG" -nt "$pristine/PCB/QUIBO.CFG" ] && stamped=yes
  rewritten=0

  # Right after the kill: old or complete new DIR files, complete backups.
  for d in "${dirs[@]}"; do
    if [ ! -f "$copy/$d" ]; then
      fail $k "$d is missing after the kill (delay ${delay_ns} ns)"
    elif cmp -s "$copy/$d" "$pristine/$d"; then
      :
    elif cmp -s "$copy/$d" "$reference/$d"; then
      rewritten=$((rewritten + 1))
    else
      fail $k "$d is neither old nor new after the kill (delay ${delay_ns} ns)"
    fi
    if [ -e "$copy/$d.BAK" ] && ! cmp -s "$copy/$d.BAK" "$pristine/$d"; then
      fail $k "$d.BAK is not the earlier version after the kill (delay ${delay_ns} ns)"
    fi
  done

  [ $status -eq 137 ] && stages["stamped $stamped, $rewritten DIR files new"]=$((
    ${stages["stamped $stamped, $rewritten DIR files new"]:-0} + 1))

  # The next night's run finishes what the killed one left.
  if ! run_quibo "$copy"; then
    fail $k "the run after the kill exited $? (delay ${delay_ns} ns): $(tail -3 "$copy.out")"
    continue
  fi
  for d in "${dirs[@]}"; do
    cmp -s "$copy/$d" "$reference/$d" || fail $k "$d differs from the uninterrupted run's"
    if [ -e "$copy/$d.BAK" ] && ! cmp -s "$copy/$d.BAK" "$pristine/$d" &&
       ! cmp -s "$copy/$d.BAK" "$reference/$d"; then
      fail $k "$d.BAK is not a complete version of $d after the repeat run"
    fi
  done
  cmp -s "$copy/$database" "$reference/$database" ||
    fail $k "the database differs from the uninterrupted run's (delay ${delay_ns} ns)"
  if [ ! -f "$copy/$bulletin" ] ||
     ! cmp -s <(masked_bulletin "$copy/$bulletin") <(masked_bulletin "$reference/$bulletin"); then
    fail $k "the bulletin differs from the uninterrupted run's (delay ${delay_ns} ns)"
  fi
  leftovers="$(cd "$copy" && find . \( -name '*.$$$' -o -name '*.NEW' \))"
  [ -z "$leftovers" ] || fail $k "work files left after the repeat run: $leftovers"
  if [ $failures -ge 20 ]; then
    echo "kill_test: stopping after $failures failures" >&2
    break
  fi
done
elapsed_s=$(( ($(now_ns) - test_start) / 1000000000 ))
echo "kill_test: $((k > kills ? kills : k)) runs, $landed killed mid-run, $failures failures," \
  "${elapsed_s} s"
for stage in "${!stages[@]}"; do echo "  killed with $stage: ${stages[$stage]}"; done | sort
[ $failures -eq 0 ]
