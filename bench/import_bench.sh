#!/usr/bin/env bash
# Whole-process benchmarks of the batch import and of a start and quit, each against its
# floor measured in the same run:
#  - `--import` of 1 000 turn reports of 200 lines into catalogues of 100 000 and of
#    1 000 000 objects, against `cat` of the reports plus `cp` + `sync` of the catalogue the
#    import saves (reading the reports once and a durable copy of the catalogue); goal 3x.
#  - a scripted start and quit (Esc, J) of 1 000 000 objects, against `cp` + `sync` of the
#    same file; goal 2x.
# Runs are paired (program, floor, program, floor, ...) and the medians compared, in a
# folder in /dev/shm where there is one, so that disk noise decides nothing.
# Usage: import_bench [sternkat] [runs] [rows]   (rows: a pattern of the labels to run)
set -euo pipefail
sternkat=$(realpath "${1:-@STERNKAT_BINARY@}")
runs=${2:-5}
rows=${3:-}
base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/sternkat-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# A catalogue of N objects: a grid 10 apart, built by the program itself, kept as NAME.dat
# with the history beside it (NAME.db), so that a run starts from a catalogue whose history
# knows it, as a player's does.
catalogue() {
  awk -v n="$1" 'BEGIN {
    printf "MH;0;0;0\r\n"
    for (i = 1; i < n; i++)
      printf "%s;%d;%d;%d\r\n", (i % 3 ? "US" : "UM"), (i % 100) * 10, int(i / 100) % 100 * 10, int(i / 10000) * 10
  }' > grid.exp
  rm -rf Sternkat.dat Sternkat.db
  "$sternkat" --import grid.exp > /dev/null
  rm grid.exp
  mv Sternkat.dat "$2.dat"
  if [ -e Sternkat.db ]; then mv Sternkat.db "$2.db"; fi
}
# Puts catalogue NAME (and its history) in place; with "nohistory" a folder stands where
# the history would be, so none is kept (its listener still runs); with "historyoff" the
# history is switched off for the run (STERNKAT_VERLAUF=aus), so the import does its own
# work only.
use() {
  cp "$1.dat" Sternkat.dat
  rm -rf Sternkat.db
  if [ "${2:-}" = nohistory ]; then
    mkdir Sternkat.db
  elif [ -e "$1.db" ]; then
    cp "$1.db" Sternkat.db
  fi
}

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
# Nanoseconds of one run of the command.
took() {
  local start
  start=$(now)
  "$@" > /dev/null 2>&1
  echo $(($(now) - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The history's setting for a run of catalogue NAME [MODE].
history_setting() { if [ "${2:-}" = historyoff ]; then echo STERNKAT_VERLAUF=aus; else echo STERNKAT_VERLAUF=an; fi; }
import_run() { use $1 && took env "$(history_setting $1)" "$sternkat" --import reports/*; }
# The floor copies the catalogue the import has just saved.
import_floor() { took sh -c 'cat reports/* > /dev/null && cp Sternkat.dat copy.dat && sync copy.dat'; }
quit_run() {
  use $1
  printf 'Esc\nJ\n' > quit.keys
  took env STERNKAT_SCRIPT=quit.keys "$(history_setting $1)" "$sternkat"
}
copy_floor() { took sh -c 'cp Sternkat.dat copy.dat && sync copy.dat'; }

# report LABEL GOAL PROGRAM FLOOR ARG: paired runs, then the medians and their ratio.
report() {
  local label=$1 goal=$2 program=$3 floor=$4 arg=$5 a b
  if [ -n "$rows" ] && ! grep -qE -- "$rows" <<< "$label"; then return; fi
  : > a.txt
  : > b.txt
  for _ in $(seq "$runs"); do
    $program "$arg" >> a.txt
    $floor >> b.txt
  done
  a=$(median < a.txt)
  b=$(median < b.txt)
  awk -v l="$label" -v a="$a" -v b="$b" -v g="$goal" 'BEGIN {
    printf "%-44s %8.1f ms  floor %7.1f ms  ratio %5.2f  (goal <= %s)\n", l, a / 1e6, b / 1e6, a / b, g
  }'
}

catalogue 100000 c100k
catalogue 1000000 c1m
echo "1000 reports, $(cat reports/* | wc -l) lines, $(cat reports/* | wc -c) bytes; runs in $base"
report "--import into 100 000 objects" 3 import_run import_floor c100k
report "--import into 1 000 000 objects" 3 import_run import_floor c1m
report "start + quit of 1 000 000 objects" 2 quit_run copy_floor c1m
# For information: the same without the history, which records every sighting.
report "--import into 100 000, no history kept" - import_run import_floor "c100k nohistory"
report "--import into 1 000 000, no history kept" - import_run import_floor "c1m nohistory"
report "start + quit of 1 000 000, no history kept" - quit_run copy_floor "c1m nohistory"
# The import's own work: the history switched off.
report "--import into 100 000, history off" - import_run import_floor "c100k historyoff"
report "--import into 1 000 000, history off" - import_run import_floor "c1m historyoff"
