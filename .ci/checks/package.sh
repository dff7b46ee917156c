#!/usr/bin/env bash
# Packaging check: builds the Debian package from a release build without the
# tests (so without GoogleTest), has lintian check it (no error or warning
# allowed), installs it with dpkg, and proves the installed files work: the
# program runs, the man page is found and renders without warnings, the
# examples call the installed program and the unit files are sound, and the
# sample configuration drives a full run on a generated board. The package is
# removed again at the end, and an install under /usr/local is checked too.
set -euo pipefail
cd "$(dirname "$0")/../.."

# lintian judges the package as Debian's archive would; the build itself
# needs nlohmann-json3-dev (header only, so the package does not depend on it).
tools/need-packages dpkg-dev man-db groff-base gzip lintian nlohmann-json3-dev

fail() {
  echo "package check: $*" >&2
  exit 1
}

# The man page source renders without a warning.
warnings=$(groff -ww -man -Tutf8 docs/quibo.1 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warns about docs/quibo.1: $warnings"

# A release build of what the package holds (and the board generator for the
# run below); the tests are built and run by tools/test, not here, and are
# left out so that the build proves it needs no GoogleTest.
build=build-pkg
rm -f "$build"/quibo_*.deb
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIBO_TESTS=OFF >/dev/null
grep -q '^QUIBO_TESTS:BOOL=OFF$' "$build/CMakeCache.txt" || fail "the tests are configured in"
cmake --build "$build" -j2 --target quibo quibo_man mkboard
[ ! -e "$build/quibo_tests" ] || fail "the package build made the test program"
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/quibo_*.deb)
echo "built $deb"

# lintian: errors and warnings fail the check; its notes are shown.
echo "lintian $deb:"
lintian --fail-on error,warning --display-info "$deb" || fail "lintian rejects $deb"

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
staged=""
cleanup() {
  [ -n "$board" ] && rm -rf "$board"
  [ -n "$staged" ] && rm -rf "$staged"
  dpkg -r quibo >/dev/null || true
}
trap cleanup EXIT

# The program, from the installed files.
[ "$(command -v quibo)" = /usr/bin/quibo ] || fail "quibo is not /usr/bin/quibo"
out=$(cd / && quibo --version)
echo "quibo --version: $out"
case "$out" in
  "quibo $version") ;;
  *) fail "quibo --version does not show version $version" ;;
esac
quibo --help | grep -q 'man quibo' || fail "quibo --help does not point to man quibo"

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
for f in crontab quibo.service; do
  grep -Eq '(^|[ =])/usr/bin/quibo ' "$examples/$f" || fail "$examples/$f does not call /usr/bin/quibo"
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
grep -q 'RECENT FILES' "$board/PCB/GEN/RECENT" || fail "the run wrote no recent bulletin"
grep -q 'Downloaded -> ' "$board/PCB/MAIN/DIR1" || fail "DIR1 got no download tag"
cmp -s "$board/DIR1.before" "$board/PCB/MAIN/DIR1" && fail "DIR1 was not rewritten"
cmp -s "$board/DIR1.before" "$board/PCB/MAIN/DIR1.BAK" ||
  fail "BAKS YES did not keep the old DIR1 as DIR1.BAK"

# Removing the package takes its files away again.
dpkg -r quibo
[ ! -e /usr/bin/quibo ] || fail "dpkg -r left /usr/bin/quibo"
[ ! -e /usr/share/man/man1/quibo.1.gz ] || fail "dpkg -r left the man page"

# An install from the build under /usr/local (staged in a folder): its
# examples call /usr/local/bin/quibo.
staged=$(mktemp -d)
DESTDIR="$staged" cmake --install "$build" --prefix /usr/local >/dev/null
[ -x "$staged/usr/local/bin/quibo" ] || fail "cmake --install put no /usr/local/bin/quibo"
for f in crontab quibo.service; do
  grep -Eq '(^|[ =])/usr/local/bin/quibo ' "$staged/usr/local/share/doc/quibo/examples/$f" ||
    fail "the /usr/local install's $f does not call /usr/local/bin/quibo"
done

echo "package check: $deb passes lintian, installs, runs and is removed"
