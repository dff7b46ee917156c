#!/usr/bin/env bash
# Packaging check: builds the Debian package from a release build, installs it
# with dpkg, and proves the installed files work: the program runs, the man page
# is found and renders without warnings, the unit files are sound, and the
# sample configuration drives a full run on a generated board. The package is
# removed again at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v man >/dev/null || need+=(man-db)
command -v groff >/dev/null || need+=(groff-base)
command -v gzip >/dev/null || need+=(gzip)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${need[@]}"
fi

fail() {
  echo "package check: $*" >&2
  exit 1
}

# The man page source renders without a warning.
warnings=$(groff -ww -man -Tutf8 docs/quibo.1 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warns about docs/quibo.1: $warnings"

# A release build of what the package holds (and the board generator for the
# run below); the tests are built and run by tools/test, not here.
build=build-pkg
rm -f "$build"/quibo_*.deb
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target quibo quibo_man mkboard
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/quibo_*.deb)
echo "built $deb"

depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libncursesw*) ;;
  *) fail "the package does not declare its ncurses dependency (Depends: $depends)" ;;
esac
version=$(dpkg-deb -f "$deb" Version)
version=${version%-*}

# Some slim images exclude man pages and docs from every package; these files
# are what is being checked, so they are always let in.
dpkg -i --path-include=/usr/share/man/man1/quibo.1.gz \
  --path-include='/usr/share/doc/quibo/*' "$deb"
board=""
cleanup() {
  [ -n "$board" ] && rm -rf "$board"
  dpkg -r quibo >/dev/null || true
}
trap cleanup EXIT

# The program, from the installed files.
[ "$(command -v quibo)" = /usr/bin/quibo ] || fail "quibo is not /usr/bin/quibo"
out=$(cd / && quibo --version)
echo "quibo --version: $out"
case "$out" in
  *"Ver $version"*) ;;
  *) fail "quibo --version does not show version $version" ;;
esac
quibo --help | grep -q 'quibo(1)' || fail "quibo --help does not point to quibo(1)"

# The man page: found by man, and rendered without warnings.
page=$(man -w quibo)
echo "man -w quibo: $page"
[ "$page" = /usr/share/man/man1/quibo.1.gz ] || fail "man -w quibo gave '$page'"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the installed man page renders with warnings: $warnings"

examples=/usr/share/doc/quibo/examples
for f in quibo.cfg crontab quibo.service quibo.timer; do
  [ -s "$examples/$f" ] || fail "$examples/$f is missing"
done
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify "$examples/quibo.service" "$examples/quibo.timer" ||
    fail "systemd-analyze rejects the example units"
fi

# The sample configuration, as installed, runs a whole night's work on a board
# laid out with DOS paths on drive C: (the layout the sample names).
board=$(mktemp -d)
"$build"/mkboard --out "$board" --size small --paths dos >/dev/null
cp "$examples/quibo.cfg" "$board/PCB/QUIBO.CFG"
cp "$board/PCB/MAIN/DIR1" "$board/DIR1.before"
status=0
(cd "$board" && QUIBO_DRIVE_C="$board" quibo 'C:\PCB\QUIBO.CFG' /NEW </dev/null >run.log) ||
  status=$?
cat "$board/run.log"
[ "$status" -eq 0 ] || fail "the run with the sample configuration ended with $status"
grep -q '^Program Completed Normally$' "$board/run.log" || fail "no closing line in the plain log"
[ -s "$board/PCB/QUIBO.DB" ] || fail "the run wrote no database"
[ -s "$board/PCB/GEN/HOTFILES" ] || fail "the run wrote no bulletin"
grep -q 'Downloaded -> ' "$board/PCB/MAIN/DIR1" || fail "DIR1 got no download tag"
cmp -s "$board/DIR1.before" "$board/PCB/MAIN/DIR1" && fail "DIR1 was not rewritten"
cmp -s "$board/DIR1.before" "$board/PCB/MAIN/DIR1.BAK" ||
  fail "BAKS YES did not keep the old DIR1 as DIR1.BAK"

echo "package check: $deb installs and runs"
