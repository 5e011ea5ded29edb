#!/usr/bin/env bash
# Whole-process benchmark of the batch import: 1 000 turn reports of 200 lines each merged
# by one `sternkat --import` into a catalogue of 100 000 objects, timed against `cat` over
# the same files (best of three runs each). Usage: import_bench [sternkat]
set -euo pipefail
sternkat=$(realpath "${1:-@STERNKAT_BINARY@}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The catalogue: a grid of 100 x 100 x 10 objects, 10 apart, built by the program itself.
awk 'BEGIN {
  printf "MH;0;0;0\r\n"
  for (i = 1; i < 100000; i++)
    printf "%s;%d;%d;%d\r\n", (i % 3 ? "US" : "UM"), (i % 100) * 10, int(i / 100) % 100 * 10, int(i / 10000) * 10
}' > grid.exp
"$sternkat" --import grid.exp > /dev/null
cp Sternkat.dat base.dat

# The reports: a position, the scan heading and 196 sightings around the ship, some on the
# grid's objects (refining nothing), most new.
mkdir reports
awk 'BEGIN {
  srand(1)
  for (r = 0; r < 1000; r++) {
    file = sprintf("reports/bericht%04d.txt", r)
    x = int(rand() * 100) * 10; y = int(rand() * 100) * 10; z = int(rand() * 10) * 10
    printf "ORVANIS - Zugbericht\r\n\r\n" > file
    printf "      Position : %d/%d/%d\r\n", x, y, z > file
    printf "      Ergebnisse der Raumabtastung relativ zur Schiffsposition:\r\n" > file
    printf "      Position : %d/%d/%d\r\n", x, y, z > file
    for (i = 0; i < 194; i++)
      printf "      %s %d/%d/%d\r\n", (i % 2 ? "Sternortung" : "Massenortung"),
        int(rand() * 21 - 10) * 5, int(rand() * 21 - 10) * 5, int(rand() * 21 - 10) * 5 > file
    printf "\r\n" > file
    close(file)
  }
}'

now() { date +%s%N; }
best() {  # best of three runs of the command, in nanoseconds; Prepare runs untimed before each
  local prepare=$1 best=0 start took
  shift
  for _ in 1 2 3; do
    eval "$prepare"
    start=$(now)
    "$@" > /dev/null
    took=$(($(now) - start))
    if [ $best -eq 0 ] || [ $took -lt $best ]; then best=$took; fi
  done
  echo $best
}
lines=$(cat reports/* | wc -l)
cat_ns=$(best : cat reports/*)
import_ns=$(best 'cp base.dat Sternkat.dat' "$sternkat" --import reports/*)
probe_ns=$(best : "$sternkat" --import --probe reports/*)
objects=$(($(wc -c < Sternkat.dat) / 48))
awk -v c="$cat_ns" -v i="$import_ns" -v p="$probe_ns" -v l="$lines" -v o="$objects" 'BEGIN {
  printf "import of 1000 reports (%d lines) into 100000 objects (%d after it):\n", l, o
  printf "  cat over the same files   %8.1f ms\n", c / 1e6
  printf "  sternkat --import         %8.1f ms   ratio to cat %6.1f\n", i / 1e6, i / c
  printf "  sternkat --import --probe %8.1f ms   ratio to cat %6.1f\n", p / 1e6, p / c
}'
