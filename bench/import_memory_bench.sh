#!/usr/bin/env bash
# Peak memory of `--import` with 1 MB, 100 MB and 1 GB of turn report piped into it, made
# on the fly (nothing is stored), against the peak of a report of a few lines: reading is a
# stream, so the figure must not grow with the input.
# Usage: import_memory_bench [sternkat]
set -euo pipefail
sternkat=$(realpath "${1:-@STERNKAT_BINARY@}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Writes SIZE bytes of a report to standard output: a position, then sightings around the
# ship and a long line now and then, again and again.
generate() {
  python3 - "$1" <<'PY'
import sys
size = int(sys.argv[1])
block = bytearray(b"      Position : 100/200/300\r\n"
                  b"      Ergebnisse der Raumabtastung relativ zur Schiffsposition:\r\n\r\n")
for i in range(5000):
    block += b"      Sternortung %d/%d/%d\r\n" % (i % 17, i % 13, i % 11)
block += b"x" * 100000 + b"\r\n\r\n"
out = sys.stdout.buffer
while size > 0:
    part = block[:size]
    out.write(part)
    size -= len(part)
PY
}

# Peak resident memory (KiB) of the import of SIZE bytes through a pipe, with the options
# given after SIZE; each import starts from an empty catalogue.
peak() {
  local size=$1
  shift
  rm -rf Sternkat.*
  generate "$size" | python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$sternkat" --import "$@" /dev/stdin
}

# --probe saves nothing and so keeps no history; the plain import saves, and its history
# keeps one sighting per object the file names until the save, so it grows with the
# objects (which are in the catalogue anyway), not with the input.
for mode in --probe --bericht; do
  small=$(peak 2000 $mode)
  printf 'sternkat --import %-9s report of 2 KB   %8d KiB\n' "$mode" "$small"
  for size in 1000000 100000000 1000000000; do
    kib=$(peak $size $mode)
    awk -v s=$size -v k="$kib" -v b="$small" -v m="$mode" 'BEGIN {
      printf "sternkat --import %-9s report of %4d MB %8d KiB   %6.2f x the small report\n", m, s / 1e6, k, k / b
    }'
  done
done
