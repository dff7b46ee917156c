#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets from boards written by the board
# generator: fuzz/seed_corpus.sh MKBOARD OUT
# writes OUT/<target>/ for every target (emptied first). Each seed is a file
# of the generated boards in the form its target reads; large files are cut
# to their first lines so that the fuzzer starts from small inputs.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 MKBOARD OUT" >&2
  exit 2
fi
mkboard=$1
out=$2

# Linux paths hold the board's folder in fields of under 30 characters: a
# short folder name is needed.
linux_board=$(mktemp -d /tmp/qbXXXX)
dos_board=$(mktemp -d /tmp/qbXXXX)
trap 'rm -rf "$linux_board" "$dos_board"' EXIT

targets=(config_reader log_counts dir_rewrite board_records read_line export_rows)
for t in "${targets[@]}"; do
  rm -rf "${out:?}/$t"
  mkdir -p "$out/$t"
done

# Two small boards: Linux paths with the usual records, and DOS paths with
# long lines, larger conference records, a user string and the bar in column 1.
"$mkboard" --out "$linux_board" --size small --seed 11 --today 2024-03-14 >/dev/null
"$mkboard" --out "$dos_board" --size small --seed 12 --paths dos --long-lines \
  --record-size 600 --userstring 'Got @USERCOUNT@ on @DLDATE@' --pipe 1 --baks YES \
  --today 2024-03-14 >/dev/null

n=0
for board in "$linux_board" "$dos_board/PCB"; do
  n=$((n + 1))
  # Names of files in the download folders (beside the configuration file, or
  # one level up for DOS paths); names with blanks are passed over.
  dl_names=$(find "$board" "$board/.." -maxdepth 2 -path '*/FILES*/*' -type f -printf '%f\n' |
    grep -v ' ' | sort -u | head -20)

  # The configuration file as written, and again naming the scratch folder's
  # download folder.
  cp "$board/QUIBO.CFG" "$out/config_reader/board$n.cfg"
  sed 's/^DLFILE .*/DLFILE DL/' "$board/QUIBO.CFG" >"$out/config_reader/board$n-dl.cfg"

  # Log lines after the names of files in the download folders.
  {
    for name in $dl_names; do printf '+%s\n' "$name"; done
    head -n 40 "$board/MAIN/DOWNLOAD.TXT"
    printf '?\n'
  } >"$out/log_counts/board$n.txt"
  head -n 60 "$board/MAIN/DOWNLOAD.TXT" >"$out/log_counts/board$n-no-disk.txt"

  # DIR files behind the PIPE byte and the flag byte: plain; /CLEAR with BAKS
  # YES; /DB with a user string.
  for dir in "$board"/MAIN/DIR[0-9]* "$board"/MAIN/UPLOAD; do
    base=$(basename "$dir")
    { printf '\040\000'; head -n 80 "$dir"; } >"$out/dir_rewrite/board$n-$base"
    { printf '\040\005'; head -n 40 "$dir"; } >"$out/dir_rewrite/board$n-$base-clear"
    { printf '\003\052Hits @USERCOUNT@ on @DLDATE@ at @DLTIME@\n'; head -n 40 "$dir"; } \
      >"$out/dir_rewrite/board$n-$base-user"
  done

  # The conference file and the directory lists.
  cp "$board/CNAMES.@@@" "$out/board_records/board$n.@@@"
  for list in "$board"/*/DIR.LST; do
    cp "$list" "$out/board_records/board$n-$(basename "$(dirname "$list")").lst"
  done

  # Text files of every kind for the line readers.
  cp "$board/QUIBO.CFG" "$out/read_line/board$n.cfg"
  head -n 40 "$board/PCBOARD.DAT" >"$out/read_line/board$n-pcboard.dat"
  head -n 40 "$board/MAIN/DOWNLOAD.TXT" >"$out/read_line/board$n-download.txt"
  head -n 60 "$board/MAIN/DIR1" >"$out/read_line/board$n-dir1"
done

for t in "${targets[@]}"; do
  echo "seed_corpus: $t: $(find "$out/$t" -type f | wc -l) seeds"
done
