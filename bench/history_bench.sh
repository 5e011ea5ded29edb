#!/usr/bin/env bash
# Whole-process benchmark of the history beside the catalogue:
#  1. 1 000 turn reports of 200 lines merged by one `sternkat --import` into a catalogue of
#     100 000 objects, with the history (Sternkat.db written after the save) and without it
#     (STERNKAT_VERLAUF=aus), in paired runs; goal: at most 1.5 times the time;
#  2. `sternkat --objekt X,Y,Z` on a history of 1 000 000 sightings that the program itself
#     recorded (four more sets of 1 000 reports, each set one --import), the whole process:
#     the first question right after the last bulk import, then the best of three, for an
#     object seen in every one of the 5 000 reports and for an ordinary one; goal: under
#     10 ms.
# Usage: history_bench [sternkat]
set -euo pipefail
sternkat=$(realpath "${1:-@STERNKAT_BINARY@}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The catalogue and the reports as import_bench has them: a grid of 100 x 100 x 10 objects,
# and reports of a position, the scan heading and 196 sightings around the ship.
awk 'BEGIN {
  printf "MH;0;0;0\r\n"
  for (i = 1; i < 100000; i++)
    printf "%s;%d;%d;%d\r\n", (i % 3 ? "US" : "UM"), (i % 100) * 10, int(i / 100) % 100 * 10, int(i / 10000) * 10
}' > grid.exp
STERNKAT_VERLAUF=aus "$sternkat" --import grid.exp > /dev/null
cp Sternkat.dat base.dat
# reports FOLDER SEED EXTRA: 1 000 reports; with EXTRA each also sees the star at 3/3/3.
reports() {
  mkdir -p "$1"
  awk -v folder="$1" -v seed="$2" -v extra="$3" 'BEGIN {
    srand(seed)
    for (r = 0; r < 1000; r++) {
      file = sprintf("%s/bericht%04d.txt", folder, r)
      x = int(rand() * 100) * 10; y = int(rand() * 100) * 10; z = int(rand() * 10) * 10
      printf "ORVANIS - Zugbericht\r\n\r\n" > file
      printf "      Position : %d/%d/%d\r\n", x, y, z > file
      printf "      Ergebnisse der Raumabtastung relativ zur Schiffsposition:\r\n" > file
      printf "      Position : %d/%d/%d\r\n", x, y, z > file
      for (i = 0; i < 194; i++)
        printf "      %s %d/%d/%d\r\n", (i % 2 ? "Sternortung" : "Massenortung"),
          int(rand() * 21 - 10) * 5, int(rand() * 21 - 10) * 5, int(rand() * 21 - 10) * 5 > file
      if (extra) printf "      Sternortung %d/%d/%d\r\n", 3 - x, 3 - y, 3 - z > file
      printf "\r\n" > file
      close(file)
    }
  }'
}
reports reports 1 0

now() { date +%s%N; }
# With the history, each run starts from the catalogue and a history that already knows it
# (so the time is the import's record, not the first start's record of 100 000 objects).
"$sternkat" --verlauf > /dev/null
cp Sternkat.db base.db
without_ns=0 with_ns=0
for _ in 1 2 3; do
  cp base.dat Sternkat.dat
  start=$(now)
  STERNKAT_VERLAUF=aus "$sternkat" --import reports/* > /dev/null
  took=$(($(now) - start))
  if [ $without_ns -eq 0 ] || [ $took -lt $without_ns ]; then without_ns=$took; fi
  cp base.dat Sternkat.dat
  rm -f Sternkat.db-wal Sternkat.db-shm
  cp base.db Sternkat.db
  start=$(now)
  "$sternkat" --import reports/* > /dev/null
  took=$(($(now) - start))
  if [ $with_ns -eq 0 ] || [ $took -lt $with_ns ]; then with_ns=$took; fi
done
count() { python3 -c 'import sqlite3; print(sqlite3.connect("Sternkat.db").execute(
  "SELECT sum(sightings), count(*) FROM packs").fetchone()['"$1"'])'; }
sightings=$(count 0)

# A history of a million sightings, recorded by the program: four more sets of reports.
for set in 2 3 4 5; do
  reports "set$set" "$set" 1
  "$sternkat" --import set$set/* > /dev/null
done
total=$(count 0)
packs=$(count 1)
often=3,3,3
ordinary=20,530,50
first_ns=$(start=$(now); "$sternkat" --objekt $often > /dev/null; echo $(($(now) - start)))
best() {  # best of three runs of the command, in nanoseconds
  local best=0 start took
  for _ in 1 2 3; do
    start=$(now)
    "$@" > /dev/null
    took=$(($(now) - start))
    if [ $best -eq 0 ] || [ $took -lt $best ]; then best=$took; fi
  done
  echo $best
}
often_entries=$("$sternkat" --objekt $often | wc -l)
ordinary_entries=$("$sternkat" --objekt $ordinary | wc -l)
often_ns=$(best "$sternkat" --objekt $often)
ordinary_ns=$(best "$sternkat" --objekt $ordinary)
version_ns=$(best "$sternkat" --version)

awk -v w="$with_ns" -v o="$without_ns" -v s="$sightings" -v t="$total" -v p="$packs" \
    -v f="$first_ns" -v q="$often_ns" -v r="$ordinary_ns" -v v="$version_ns" \
    -v e="$often_entries" -v n="$ordinary_entries" -v at="$often" -v at2="$ordinary" 'BEGIN {
  printf "import of 1000 reports (200 lines each) into 100000 objects (best of 3 paired runs):\n"
  printf "  without the history        %8.1f ms\n", o / 1e6
  printf "  with the history           %8.1f ms   ratio %4.2f (goal at most 1.50), %d sightings\n", w / 1e6, w / o, s
  printf "--objekt on a history of %d sightings in %d packs (goal under 10 ms, whole process):\n", t, p
  printf "  %-12s first after the import %6.1f ms   (%d entries)\n", at, f / 1e6, e
  printf "  %-12s best of three          %6.1f ms\n", at, q / 1e6
  printf "  %-12s best of three          %6.1f ms   (%d entries)\n", at2, r / 1e6, n
  printf "  --version                               %6.1f ms\n", v / 1e6
}'
