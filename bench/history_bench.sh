#!/usr/bin/env bash
# Whole-process benchmark of the history beside the catalogue:
#  1. 1 000 turn reports of 200 lines merged by one `sternkat --import` into a catalogue of
#     100 000 objects, with the history (Sternkat.db written after the save) and without it
#     (STERNKAT_VERLAUF=aus); goal: at most 1.5 times the time;
#  2. `sternkat --objekt X,Y,Z` on a history of 1 000 000 sightings, the whole process;
#     goal: under 10 ms.
# Best of three runs each. Usage: history_bench [sternkat]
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
# With the history, each run starts from the catalogue and a history that already knows it
# (so the time is the import's record, not the first start's record of 100 000 objects).
"$sternkat" --verlauf > /dev/null
cp Sternkat.db base.db
without_ns=$(best 'cp base.dat Sternkat.dat' env STERNKAT_VERLAUF=aus "$sternkat" --import reports/*)
with_ns=$(best 'cp base.dat Sternkat.dat; cp base.db Sternkat.db' "$sternkat" --import reports/*)
sightings=$(python3 -c 'import sqlite3; print(sqlite3.connect("Sternkat.db").execute("SELECT count(*) FROM sightings").fetchone()[0])')

# A history of 1 000 000 sightings: the one just written, grown by copies of its rows in
# further events until it holds a million.
python3 - <<'PY'
import sqlite3
db = sqlite3.connect("Sternkat.db")
count = db.execute("SELECT count(*) FROM sightings").fetchone()[0]
while count < 1000000:
    nr = db.execute("INSERT INTO events (time, kind, file, new, refined, unchanged) "
                    "VALUES ('2026-01-01T00:00:00Z', 'Bericht', 'kopie.txt', 0, 0, 0)").lastrowid
    db.execute("INSERT INTO sightings SELECT ?, x, y, z, kind, planets, moons, stars, name, "
               "'unverändert' FROM sightings WHERE event = (SELECT min(event) FROM sightings) "
               "LIMIT ?", (nr, 1000000 - count))
    count = db.execute("SELECT count(*) FROM sightings").fetchone()[0]
db.commit()
print("history of", count, "sightings")
PY
# An object seen often: the one at the first report's ship position sees the most copies.
at=$(python3 -c 'import sqlite3; print("%d,%d,%d" % sqlite3.connect("Sternkat.db").execute(
  "SELECT x, y, z FROM sightings GROUP BY x, y, z ORDER BY count(*) DESC LIMIT 1").fetchone())')
entries=$("$sternkat" --objekt "$at" | wc -l)
objekt_ns=$(best : "$sternkat" --objekt "$at")
version_ns=$(best : "$sternkat" --version)

awk -v w="$with_ns" -v o="$without_ns" -v s="$sightings" -v q="$objekt_ns" -v v="$version_ns" \
    -v e="$entries" -v at="$at" 'BEGIN {
  printf "import of 1000 reports (200 lines each) into 100000 objects:\n"
  printf "  without the history        %8.1f ms\n", o / 1e6
  printf "  with the history           %8.1f ms   ratio %4.2f (goal at most 1.50), %d sightings\n", w / 1e6, w / o, s
  printf "--objekt %s on a history of 1000000 sightings (%d entries):\n", at, e
  printf "  whole process              %8.1f ms   (goal under 10 ms; --version takes %.1f ms)\n", q / 1e6, v / 1e6
}'
