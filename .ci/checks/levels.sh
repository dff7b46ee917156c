#!/usr/bin/env bash
# The levels of the code are enforced by the build: a source file of one level
# cannot include a header of a level above it. This check proves it with
# deliberate upward includes: for every level, a probe file compiled with the
# exact include flags the build gives that level's sources must fail to find
# one header of each higher level, while a header of its own level compiles.
# It also runs tools/include-graph, which checks the program's includes.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja >/dev/null
fi
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
levels=(host console base fileio run bbs counting dirfiles bulletin app)
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT

fail() {
  echo "levels check: $*" >&2
  exit 1
}

# The include flags of the first library source of folder $1.
include_flags() {
  awk -v folder="/src/$1/" '
    /"command":/ { command = $0 }
    /"file":/ && index($0, folder) && $0 !~ /_test\.cpp/ { print command; exit }
  ' "$build/compile_commands.json" | grep -o -- '-I[^ "]*' | tr '\n' ' '
}

# One header of folder $1 (a header of the program, not a test fixture).
some_header() {
  find "src/$1" -maxdepth 1 -name '*.h' ! -name '*test_util.h' ! -name '*fixture.h' |
    sort | head -1 | sed 's#^src/##'
}

compiles() {  # flags header
  printf '#include "%s"\nint main() { return 0; }\n' "$2" >"$probe/probe.cpp"
  # shellcheck disable=SC2086
  "$cxx" -std=c++20 -fsyntax-only $1 "$probe/probe.cpp" 2>"$probe/err"
}

checked=0
for i in "${!levels[@]}"; do
  level=${levels[$i]}
  flags=$(include_flags "$level")
  [ -n "$flags" ] || fail "no compile command for src/$level in $build/compile_commands.json"
  compiles "$flags" "$(some_header "$level")" ||
    fail "$level: its own header $(some_header "$level") does not compile: $(cat "$probe/err")"
  for j in "${!levels[@]}"; do
    [ "$j" -gt "$i" ] || continue
    header=$(some_header "${levels[$j]}")
    if compiles "$flags" "$header"; then
      fail "$level can include $header, a header of a higher level"
    fi
    grep -q "No such file\|file not found" "$probe/err" ||
      fail "$level including $header failed for another reason: $(cat "$probe/err")"
    checked=$((checked + 1))
  done
done
# Folders of one level stay apart: the DIR pass does not use the counting.
for pair in "dirfiles counting"; do
  read -r level other <<<"$pair"
  header=$(some_header "$other")
  if compiles "$(include_flags "$level")" "$header"; then
    fail "$level can include $header, a header of a folder beside it"
  fi
  checked=$((checked + 1))
done
echo "levels check: $checked upward or sideways includes refused by the build's include paths"
tools/include-graph >/dev/null || { tools/include-graph; fail "tools/include-graph found an upward include"; }
echo "levels check: passed"
