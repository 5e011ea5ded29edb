#!/usr/bin/env bash
# The command line end to end on the real binary: --help and --version, usage errors,
# --import with its counts, dry run and failing files, the exports read back with Python's
# csv and json modules and the round trip through an empty catalogue, --liste, the map
# pictures (PCX equal to S's file, PNG and SVG against it), and the install.
# Usage: cli_test.sh <sternkat> <data folder>
set -uo pipefail
sternkat=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
python=/usr/bin/python3
[ -x $python ] || python=python3
check() { "$python" "$here/cli_check.py" "$@" || fail "cli_check.py $1"; }
# run FOLDER ARGS...: runs the command line in FOLDER; stdout, stderr and code in files there.
run() {
  local dir=$1
  shift
  (cd "$dir" && "$sternkat" "$@" > out.txt 2> err.txt)
  echo $? > "$dir/code.txt"
}
code() { cat "$1/code.txt"; }
fresh() { local d; d=$(mktemp -d "$work/run.XXXX"); cp "$data/Sternkat.dat" "$data/report.txt" "$d/"; echo "$d"; }
# A scripted run of the interactive program in FOLDER with the keys given one a line.
scripted() {
  local dir=$1
  shift
  printf '%s\n' "$@" > "$dir/keys.txt"
  (cd "$dir" && STERNKAT_SCRIPT=keys.txt STERNKAT_SCREEN=screen.txt "$sternkat" > /dev/null 2>&1) ||
    fail "scripted run ($*) ended with $?"
}

# --help and --version need no catalogue and no terminal.
dir=$(mktemp -d "$work/run.XXXX")
run "$dir" --help
[ "$(code "$dir")" = 0 ] || fail "--help gave $(code "$dir")"
cp "$dir/out.txt" "$dir/usage.txt"
for word in -- -l -k -a fx -qz --import --export --karte --liste --katalog --skalierung; do
  grep -q -- "$word" "$dir/out.txt" || fail "--help does not name $word"
done
# --help, the man page and the README list the same exit codes.
codes_of_help() { sed -n '/^Rückgabewerte:/,$p' "$1" | grep -oE '^  [0-9][0-9, ]*' | grep -oE '[0-9]+'; }
codes_of_man() { sed -n '/^\.SH RÜCKGABEWERT/,/^\.SH BEISPIELE/p' "$1" | grep -E '^\.BR? [0-9]' | grep -oE '[0-9]+'; }
codes_of_readme() { sed -n '/^#### Exit codes/,/^#/p' "$1" | grep -oE '^\| [0-9][0-9, ]* \|' | grep -oE '[0-9]+'; }
help_codes=$(codes_of_help "$dir/out.txt" | sort -n | tr '\n' ' ')
[ -n "$help_codes" ] || fail "--help lists no exit codes"
for source in "man:$here/../../man/sternkat.6" "readme:$here/../../README.md"; do
  listed=$(codes_of_"${source%%:*}" "${source#*:}" | sort -n | tr '\n' ' ')
  [ "$listed" = "$help_codes" ] || fail "exit codes of ${source%%:*} ($listed) differ from --help ($help_codes)"
done
run "$dir" --version
grep -q '^Sternkat 1\.000 ' "$dir/out.txt" || fail "--version: $(cat "$dir/out.txt")"
# --help anywhere before "--", and -h after the command, is the usage text alone: exit 0,
# no file read or made, whatever else the call holds; after "--" it is a file's name.
for args in "--import --help" "--export csv x.csv -h" "--import --katalog fehlt.dat --gibtsnicht -h" \
  "--karte x.png --help --skalierung 99"; do
  # shellcheck disable=SC2086
  run "$dir" $args
  [ "$(code "$dir")" = 0 ] || fail "'$args' gave $(code "$dir")"
  cmp -s "$dir/out.txt" "$dir/usage.txt" || fail "'$args' did not show the usage text"
done
ls "$dir" | grep -qvE '^(out|err|code|usage)\.txt$' && fail "a call for help left $(ls "$dir")"
run "$dir" --import -- --help
[ "$(code "$dir")" = 2 ] || fail "'--import -- --help' gave $(code "$dir")"

# Usage errors: 64, a German line on standard error, nothing written.
dir=$(fresh)
before=$(md5sum < "$dir/Sternkat.dat")
while IFS='|' read -r args hint; do
  # shellcheck disable=SC2086
  run "$dir" $args
  [ "$(code "$dir")" = 64 ] || fail "'$args' gave $(code "$dir"), not 64"
  grep -q -- "$hint" "$dir/err.txt" || fail "'$args': '$hint' not in: $(cat "$dir/err.txt")"
  [ -s "$dir/out.txt" ] && fail "'$args' wrote to standard output"
done <<'CASES'
--gibtsnicht|sternkat --help
--import|mindestens eine Datei
--import report.txt --bericht --austausch|schließen einander aus
--import report.txt --mitte 1,2,3|gilt nicht für --import
--export|braucht ein Format
--export xml|Unbekanntes Format
--export exp --bezug 1,2,3|nur für csv und json
--export csv --bezug 1,2|drei Koordinaten
--export csv --bezug 1,x,2|ganze Zahl
--karte bild.gif|.pcx, .png oder .svg
--karte bild|.pcx, .png oder .svg
--karte bild.pcx --bereich 99|von 100 bis
--karte bild.pcx --skalierung 2|nur für .png
--karte bild.png --skalierung 9|von 1 bis 8
--karte bild.pcx --arten PS,XX|Art »XX«
--karte|genau eine Bilddatei
--liste --probe|gilt nicht für --liste
--liste --katalog|braucht einen Wert
--liste --export csv|Nur ein Befehl
--katalog x.dat|Kein Befehl
CASES
[ "$(md5sum < "$dir/Sternkat.dat")" = "$before" ] || fail "a usage error changed the catalogue"
ls "$dir"/bild* > /dev/null 2>&1 && fail "a usage error wrote a picture"

# --import: kinds told apart by the first line, counts of new, refined and unchanged
# objects, one save, --probe saving nothing.
dir=$(mktemp -d "$work/run.XXXX")
printf 'MH;0;0;0\r\nUS;5;5;5\r\nPS;1;2;3;0;0;noch kein Name\r\nUM;7;7;7\r\n' > "$dir/first.exp"
printf 'OP;5;5;5;2\r\nPS;1;2;3;4;5;Sol\r\nBH;9;9;9\r\nOP;7;7;7;3\r\nXX;1;1;1\r\n' > "$dir/second.exp"
run "$dir" --import first.exp second.exp
[ "$(code "$dir")" = 0 ] || fail "import of two exchange files gave $(code "$dir"): $(cat "$dir/err.txt")"
expected=$'first.exp: 3 neu, 0 verfeinert, 1 unverändert\nsecond.exp: 1 neu, 2 verfeinert, 1 unverändert'
[ "$(cat "$dir/out.txt")" = "$expected" ] || fail "import counts: $(cat "$dir/out.txt")"
[ "$(wc -c < "$dir/Sternkat.dat")" = $((48 * 4)) ] || fail "catalogue of $(wc -c < "$dir/Sternkat.dat") bytes after the import"
run "$dir" --export exp
printf 'MH;0;0;0\r\nBH;9;9;9\r\nUM;7;7;7\r\nPS;1;2;3;4;5;Sol\r\nOP;5;5;5;2\r\n' | cmp -s - "$dir/out.txt" ||
  fail "catalogue after the import: $(tr -d '\r' < "$dir/out.txt" | tr '\n' ' ')"
before=$(md5sum < "$dir/Sternkat.dat")
run "$dir" --import --probe second.exp
[ "$(cat "$dir/out.txt")" = "second.exp: 0 neu, 0 verfeinert, 4 unverändert" ] || fail "--probe: $(cat "$dir/out.txt")"
[ "$(md5sum < "$dir/Sternkat.dat")" = "$before" ] || fail "--probe saved"
# "-" is standard input for --import and standard output for --export.
cp "$dir/Sternkat.dat" "$dir/saved.dat"
(cd "$dir" && "$sternkat" --import --probe - < second.exp > out.txt)
[ "$(cat "$dir/out.txt")" = "-: 0 neu, 0 verfeinert, 4 unverändert" ] || fail "--import -: $(cat "$dir/out.txt")"
run "$dir" --export csv
(cd "$dir" && "$sternkat" --export csv - | cmp -s - out.txt) || fail "--export csv - differs from the plain call"
# Forced as a report, an exchange file describes nothing.
run "$dir" --bericht --import second.exp
[ "$(cat "$dir/out.txt")" = "second.exp: 0 neu, 0 verfeinert, 0 unverändert" ] || fail "--bericht: $(cat "$dir/out.txt")"
# Turn reports (UTF-8 with LF, code page 437 with CR LF) count the same way: sightings that
# a later report resolves (a star that is a star system, a mass that is a black hole), a
# planetary system that gets its counts and then its name, and a sighting seen twice in
# one report.
dir=$(mktemp -d "$work/run.XXXX")
printf '%s\n' 'Bordcomputer meldet:' '      Position : 0/0/5' '      Planetensystemabtastung:' \
  '      Das Zentralgestirn trägt noch keinen Namen' '      Das System besitzt 0 Planeten und 0 Monde.' '' \
  '      Ergebnisse der Raumabtastung relativ zur Schiffsposition:' '      Position : 0/0/5' \
  '      Sternortung 10/0/-5' '      Massenortung 20/0/-5' '      Massenortung 20/0/-5' '' 'Ende' > "$dir/eins.txt"
printf '%s\r\n' '      Das Schiff befindet sich in der N'$'\x84''he eines Sternensystemes.' \
  '      2 Sterne umkreisen einander.' '      Position : 10/0/0' \
  '      Das Schiff befindet sich in der N'$'\x84''he eines Black Holes.' '      Position : 20/0/0' \
  '      Position : 0/0/5' '      Planetensystemabtastung:' \
  '      Das Zentralgestirn tr'$'\x84''gt noch keinen Namen' '      Das System besitzt 4 Planeten und 2 Monde.' \
  '      Planetensystem benennen:' '      Name: Heimat' \
  '      Das Schiff befindet sich in der N'$'\x84''he eines Black Holes.' '      Position : 20/0/0' 'Ende' > "$dir/zwei.txt"
run "$dir" --import eins.txt zwei.txt zwei.txt
expected=$'eins.txt: 3 neu, 0 verfeinert, 1 unverändert\nzwei.txt: 0 neu, 4 verfeinert, 1 unverändert\nzwei.txt: 0 neu, 0 verfeinert, 5 unverändert'
[ "$(cat "$dir/out.txt")" = "$expected" ] || fail "report counts: $(cat "$dir/out.txt")"
run "$dir" --export exp
printf 'MH;0;0;0\r\nBH;20;0;0\r\nOP;10;0;0;2\r\nPS;0;0;5;4;2;Heimat\r\n' | cmp -s - "$dir/out.txt" ||
  fail "catalogue after the reports: $(tr -d '\r' < "$dir/out.txt" | tr '\n' ' ')"

# Every report starts with the ship at 0/0/0, as one -a run does: a position in one file
# never places the objects of the next, nor of the same file read again.
dir=$(mktemp -d "$work/run.XXXX")
printf '%s\r\n' '      Position : 5/5/5' 'Ende' > "$dir/r1.txt"
printf '%s\r\n' '      Das Schiff befindet sich in der N'$'\x84''he eines Black Holes.' 'Ende' > "$dir/r2.txt"
printf '%s\r\n' '      Planetensystem benennen:' '      Name: Vega' '      Position : 7/7/7' 'Ende' > "$dir/n.txt"
run "$dir" --import r1.txt r2.txt n.txt n.txt
expected=$'r1.txt: 0 neu, 0 verfeinert, 0 unverändert\nr2.txt: 0 neu, 0 verfeinert, 1 unverändert'
expected+=$'\nn.txt: 0 neu, 0 verfeinert, 1 unverändert\nn.txt: 0 neu, 0 verfeinert, 1 unverändert'
[ "$(cat "$dir/out.txt")" = "$expected" ] || fail "the ship carried from one report into the next: $(cat "$dir/out.txt")"
[ "$(wc -c < "$dir/Sternkat.dat")" = 0 ] || fail "objects added off the origin: $(wc -c < "$dir/Sternkat.dat") bytes"

# Reports saved as Windows-1252 read as the game's code page 437 does; --kodierung forces
# an encoding, and a report that yields no object at all is named on standard error.
dir=$(mktemp -d "$work/run.XXXX")
printf '%s\r\n' '      Position : 1/2/3' '      Das Schiff befindet sich in der N'$'\xe4''he eines Black Holes.' \
  '      Position : 1/2/3' 'Ende' > "$dir/latin1.txt"
run "$dir" --import --probe latin1.txt
[ "$(cat "$dir/out.txt")" = "latin1.txt: 1 neu, 0 verfeinert, 0 unverändert" ] ||
  fail "Windows-1252 report: $(cat "$dir/out.txt") $(cat "$dir/err.txt")"
[ ! -s "$dir/err.txt" ] || fail "Windows-1252 report: $(cat "$dir/err.txt")"
run "$dir" --import --probe --kodierung cp437 latin1.txt
[ "$(cat "$dir/out.txt")" = "latin1.txt: 0 neu, 0 verfeinert, 0 unverändert" ] ||
  fail "--kodierung cp437: $(cat "$dir/out.txt")"
grep -q '^sternkat: latin1.txt: kein Objekt im Bericht gefunden$' "$dir/err.txt" ||
  fail "a report without objects is not named: $(cat "$dir/err.txt")"
run "$dir" --import --probe --kodierung=ebcdic latin1.txt
[ "$(code "$dir")" = 64 ] || fail "--kodierung ebcdic gave $(code "$dir")"
# Input is read as a stream: 300 MB of zeros (one endless line) pass through 100 MB of
# address space, as they would through cat. (Address-space limits need a build without
# AddressSanitizer, which reserves more than they allow; CI runs both builds.)
if [ -z "${STERNKAT_E2E_SANITIZED:-}" ]; then
  (cd "$dir" && head -c 300000000 /dev/zero | (ulimit -v 100000 && "$sternkat" --import --probe /dev/stdin) > out.txt 2> err.txt)
  grep -q '^/dev/stdin: 0 neu, 0 verfeinert, 0 unverändert$' "$dir/out.txt" ||
    fail "300 MB of zeros in 100 MB of memory: $(cat "$dir/out.txt") $(cat "$dir/err.txt")"
fi

# --katalog names the catalogue; a save keeps the previous one as .bak; a catalogue that
# another Sternkat holds is left alone with 75.
dir=$(fresh)
before=$(md5sum < "$dir/Sternkat.dat")
# A catalogue --katalog names that is not there is error 2 for every command, with no file
# made; --anlegen lets --import create it.
for args in "--import report.txt" "--import --probe report.txt" "--export csv" "--liste" "--karte k.svg"; do
  # shellcheck disable=SC2086
  run "$dir" $args --katalog anderer.dat
  [ "$(code "$dir")" = 2 ] || fail "'$args' on a missing --katalog gave $(code "$dir")"
  grep -q '^sternkat: Den Katalog "anderer.dat" gibt es nicht' "$dir/err.txt" ||
    fail "'$args' on a missing --katalog: $(cat "$dir/err.txt")"
  ls "$dir"/anderer.* "$dir"/k.svg > /dev/null 2>&1 && fail "'$args' on a missing --katalog made a file"
done
run "$dir" --import report.txt --katalog anderer.dat --anlegen
[ "$(code "$dir")" = 0 ] || fail "--katalog --anlegen gave $(code "$dir")"
[ "$(md5sum < "$dir/Sternkat.dat")" = "$before" ] || fail "--katalog changed Sternkat.dat"
run "$dir" --liste --katalog=anderer.dat
[ "$(wc -l < "$dir/out.txt")" -gt 1 ] || fail "--katalog: the imported catalogue lists nothing"
run "$dir" --import report.txt
run "$dir" --import report.txt
grep -q ' 0 neu,' "$dir/out.txt" || fail "second import: $(cat "$dir/out.txt")"
[ -f "$dir/Sternkat.bak" ] || fail "no Sternkat.bak after a save"
if command -v flock > /dev/null; then
  before=$(md5sum < "$dir/Sternkat.dat")
  (cd "$dir" && flock Sternkat.lck "$sternkat" --import report.txt > out.txt 2> err.txt; echo $? > code.txt)
  [ "$(code "$dir")" = 75 ] || fail "locked catalogue gave $(code "$dir")"
  grep -q 'anderen Sternkat' "$dir/err.txt" || fail "locked catalogue: $(cat "$dir/err.txt")"
  [ "$(md5sum < "$dir/Sternkat.dat")" = "$before" ] || fail "a locked catalogue was written"
fi

# A turn report the same way -a reads it; a file that cannot be read is named, the others
# are still imported and saved, and the code is the first failure's.
dir=$(fresh)
run "$dir" --import fehlt.txt report.txt /
[ "$(code "$dir")" = 2 ] || fail "import with a missing file gave $(code "$dir")"
grep -q '^sternkat: fehlt.txt: Datei nicht gefunden (Fehler 2)$' "$dir/err.txt" || fail "missing file: $(cat "$dir/err.txt")"
grep -q '^sternkat: /: ' "$dir/err.txt" || fail "a folder is not named as an error: $(cat "$dir/err.txt")"
grep -qE '^report.txt: [1-9][0-9]* neu, [0-9]+ verfeinert, [0-9]+ unverändert$' "$dir/out.txt" ||
  fail "report counts: $(cat "$dir/out.txt")"
run "$dir" --export exp cli.exp
ia=$(mktemp -d "$work/run.XXXX")
cp "$data/Sternkat.dat" "$data/report.txt" "$ia/"
printf 'Enter\nE\nEsc\nJ\n' > "$ia/keys.txt"
(cd "$ia" && STERNKAT_SCRIPT=keys.txt "$sternkat" -a report.txt > /dev/null 2>&1) || fail "-a run"
cmp -s "$dir/cli.exp" "$ia/sternkat.exp" || fail "--import of a report differs from -a"
# Files that can be read only once (pipes) are looked at and imported from the same read.
dir=$(fresh)
run "$dir" --import --probe report.txt
expected=$(sed 's/^report.txt/\/dev\/stdin/' "$dir/out.txt")
# shellcheck disable=SC2002 # a pipe, not the file itself, is the point
(cd "$dir" && cat report.txt | "$sternkat" --import --probe /dev/stdin > out.txt 2> err.txt)
[ "$(cat "$dir/out.txt")" = "$expected" ] || fail "report through a pipe: $(cat "$dir/out.txt") $(cat "$dir/err.txt")"
(cd "$dir" && "$sternkat" --import --probe <(printf 'MH;0;0;0\r\nBH;1;2;3\r\n') > out.txt)
grep -q ': 1 neu, 0 verfeinert, 1 unverändert$' "$dir/out.txt" || fail "exchange file through a pipe: $(cat "$dir/out.txt")"

# --export exp is what E writes; imported into an empty catalogue it gives the same
# objects (in reverse order, as I gives them), and csv and json read back.
dir=$(fresh)
scripted "$dir" E Esc J
run "$dir" --export exp
cmp -s "$dir/out.txt" "$dir/sternkat.exp" || fail "--export exp differs from E's file"
run "$dir" --export exp file.exp
cmp -s "$dir/file.exp" "$dir/sternkat.exp" || fail "--export exp FILE differs from E's file"
empty=$(mktemp -d "$work/run.XXXX")
run "$empty" --import "$dir/file.exp"
[ "$(code "$empty")" = 0 ] || fail "import into an empty folder gave $(code "$empty")"
run "$empty" --export exp
sort "$dir/file.exp" | cmp -s - <(sort "$empty/out.txt") || fail "round trip lost objects"
[ "$(head -1 "$empty/out.txt")" = "$(head -1 "$dir/file.exp")" ] || fail "round trip: head not first"
run "$dir" --export csv out.csv
run "$dir" --export json out.json
check exports "$dir/file.exp" "$dir/out.csv" "$dir/out.json"
run "$dir" --export csv --bezug 100,-20,30
cp "$dir/out.txt" "$dir/ref.csv"
run "$dir" --bezug=100,-20,30 --export json
check exports "$dir/file.exp" "$dir/ref.csv" "$dir/out.txt" 100,-20,30
# Names with commas, quotes and umlauts; --katalog names another catalogue.
odd=$(mktemp -d "$work/run.XXXX")
printf 'MH;0;0;0\r\nPS;1;2;3;4;5;S\x81d, "Alt";Neu\r\nOP;-7;8;-9;3\r\n' > "$odd/odd.exp"
run "$odd" --import odd.exp
run "$odd" --export exp odd2.exp
run "$odd" --export csv odd.csv
run "$odd" --export json odd.json
check exports "$odd/odd2.exp" "$odd/odd.csv" "$odd/odd.json"
grep -q 'Süd, ""Alt"";Neu' "$odd/odd.csv" || fail "CSV name not quoted: $(cat "$odd/odd.csv")"

# A broken catalogue gives 100; an output that cannot be written its I/O error.
dir=$(mktemp -d "$work/run.XXXX")
head -c 50 /dev/zero > "$dir/Sternkat.dat"
run "$dir" --liste
[ "$(code "$dir")" = 100 ] || fail "broken catalogue gave $(code "$dir")"
grep -q '^sternkat: Laufzeitfehler 100' "$dir/err.txt" || fail "broken catalogue: $(cat "$dir/err.txt")"
dir=$(fresh)
run "$dir" --export csv nirgends/out.csv
[ "$(code "$dir")" = 3 ] || fail "export into a missing folder gave $(code "$dir")"
grep -q 'Laufzeitfehler 3 .*nirgends/out.csv' "$dir/err.txt" || fail "write error not named: $(cat "$dir/err.txt")"
if [ -w /dev/full ]; then
  for args in --help --version "--export csv" --liste "--import --probe report.txt"; do
    # shellcheck disable=SC2086
    (cd "$dir" && "$sternkat" $args > /dev/full 2> err.txt)
    rc=$?
    [ $rc = 101 ] || fail "'$args' into a full disk gave $rc"
    grep -q '^sternkat: Laufzeitfehler 101' "$dir/err.txt" || fail "'$args' into a full disk: $(cat "$dir/err.txt")"
    grep -qv '^sternkat: ' "$dir/err.txt" && fail "'$args' into a full disk: a line without 'sternkat: '"
  done
  # The import's lines are lost, its catalogue is saved.
  (cd "$dir" && "$sternkat" --import report.txt > /dev/full 2> /dev/null; echo $? > code.txt)
  [ "$(code "$dir")" = 101 ] || fail "import into a full disk gave $(code "$dir")"
  run "$dir" --import --probe report.txt
  grep -q ' 0 neu,' "$dir/out.txt" || fail "import into a full disk did not save: $(cat "$dir/out.txt")"
fi
# A closed standard output is write error 101 too, named on standard error; what was meant
# for it never lands in a file the command opens (the lock, the catalogue).
dir=$(fresh)
before=$(md5sum < "$dir/Sternkat.dat")
for args in --liste "--export csv" "--import report.txt"; do
  # shellcheck disable=SC2086
  (cd "$dir" && "$sternkat" $args >&- 2> err.txt; echo $? > code.txt)
  [ "$(code "$dir")" = 101 ] || fail "'$args' into a closed standard output gave $(code "$dir")"
  grep -q '^sternkat: Laufzeitfehler 101' "$dir/err.txt" || fail "'$args' into a closed output: $(cat "$dir/err.txt")"
  written=$(grep -l '1526\.43\|nr,kind\|verfeinert' "$dir"/Sternkat.dat "$dir"/Sternkat.lck "$dir"/Sternkat.bak* 2> /dev/null)
  [ -n "$written" ] && fail "'$args' wrote its output into $written"
done
(cd "$dir" && "$sternkat" --import - <&- > out.txt 2> err.txt; echo $? > code.txt)
[ "$(code "$dir")" = 100 ] || fail "--import - from a closed standard input gave $(code "$dir")"
# A save past the file-size limit is write error 101 and leaves the old catalogue and no
# temporary file; so is the export.
dir=$(fresh)
before=$(md5sum < "$dir/Sternkat.dat")
awk 'BEGIN { printf "MH;0;0;0\r\n"; for (i = 1; i <= 3000; i++) printf "BH;%d;7;7\r\n", i }' > "$dir/viele.exp"
(cd "$dir" && ulimit -f 20 && "$sternkat" --import viele.exp > out.txt 2> err.txt; echo $? > code.txt)
[ "$(code "$dir")" = 101 ] || fail "save past the file-size limit gave $(code "$dir")"
[ "$(md5sum < "$dir/Sternkat.dat")" = "$before" ] || fail "a failed save changed the catalogue"
ls "$dir"/*.neu > /dev/null 2>&1 && fail "a failed save left $(ls "$dir"/*.neu)"
run "$dir" --import viele.exp
(cd "$dir" && ulimit -f 20 && "$sternkat" --export csv viele.csv > out.txt 2> err.txt; echo $? > code.txt)
[ "$(code "$dir")" = 101 ] || fail "export past the file-size limit gave $(code "$dir")"
for left in "$dir"/*.neu "$dir/viele.csv"; do
  [ -e "$left" ] && fail "a failed write left $left"
done
# An output never replaces the catalogue, one of its backups or its lock, under any name:
# usage error 64, a German line, every file as it was.
dir=$(fresh)
mkdir "$dir/sync"
mv "$dir/Sternkat.dat" "$dir/sync/mein.dat"
ln -s sync/mein.dat "$dir/Sternkat.dat"
run "$dir" --import report.txt
printf 'MH;0;0;0\r\nBH;4711;0;0\r\n' > "$dir/neu.exp"
run "$dir" --import neu.exp
ln "$dir/sync/mein.dat" "$dir/zweiter-name.dat"
ln -s sync/mein.bak "$dir/verweis.bak"
touch "$dir/sync/mein.lck"
kept="mein.dat mein.bak mein.bak2 mein.lck"
calls=("--export csv Sternkat.dat" "--export exp sync/mein.dat" "--export json zweiter-name.dat"
  "--karte Sternkat.dat --format png" "--karte verweis.bak --format svg"
  "--export csv sync/mein.bak2" "--export csv sync/mein.lck" "--karte sync/mein.lck --format pcx"
  "--export csv anders.dat --katalog anders.dat")
# The history beside the catalogue (where the build has one) is kept the same way.
if [ -e "$dir/sync/mein.db" ]; then
  kept="$kept mein.db"
  calls+=("--export csv sync/mein.db" "--karte sync/mein.db --format png"
    "--export csv sync/mein.db-wal" "--karte sync/mein.db-shm --format svg")
fi
for f in $kept; do cp "$dir/sync/$f" "$dir/vorher.$f"; done
for call in "${calls[@]}"; do
  [ "$call" = "--export csv anders.dat --katalog anders.dat" ] && cp "$dir/sync/mein.dat" "$dir/anders.dat"
  # shellcheck disable=SC2086
  run "$dir" $call
  [ "$(code "$dir")" = 64 ] || fail "'$call' gave $(code "$dir")"
  grep -qE "ist (der Katalog selbst|eine Sicherungskopie des Katalogs|die Sperrdatei des Katalogs|der Verlauf des Katalogs)" "$dir/err.txt" ||
    fail "'$call' did not say why: $(cat "$dir/err.txt")"
  for f in $kept; do
    cmp -s "$dir/sync/$f" "$dir/vorher.$f" || fail "'$call' changed $f"
  done
done
cmp -s "$dir/anders.dat" "$dir/sync/mein.dat" || fail "--katalog: the catalogue was overwritten"
run "$dir" --export csv sync/mein.csv
[ "$(code "$dir")" = 0 ] || fail "an export beside the catalogue gave $(code "$dir")"

# A reader that stops early ends a long output quietly, and the import still saves.
(cd "$dir" && "$sternkat" --liste 2> err.txt | head -1 > /dev/null)
[ -s "$dir/err.txt" ] && fail "--liste into head: $(cat "$dir/err.txt")"
dir=$(fresh)
printf 'MH;0;0;0\r\nBH;4;5;6\r\n' > "$dir/eins.exp"
# shellcheck disable=SC2046
(cd "$dir" && "$sternkat" --import $(yes eins.exp | head -3000) 2> err.txt | head -1 > /dev/null)
run "$dir" --export exp
grep -q '^BH;4;5;6' "$dir/out.txt" || fail "an import whose reader stopped early did not save"
# Memory that runs out during an import ends with the memory screen on standard error and
# 255, wherever it runs out; never with an abort.
awk 'BEGIN { for (i = 1; i <= 100000; i++) printf "BH;%d;1;1\r\n", i }' > "$dir/gross.exp"
[ -n "${STERNKAT_E2E_SANITIZED:-}" ] && limits="" || limits="16000 18000 20000 22000 24000 26000"
for limit in $limits; do
  (cd "$dir" && ulimit -v $limit && "$sternkat" --import --probe gross.exp > out.txt 2> err.txt; echo $? > code.txt)
  if [ "$(code "$dir")" = 134 ] || grep -q 'terminate called' "$dir/err.txt"; then
    fail "out of memory at $limit KiB: $(code "$dir") $(head -2 "$dir/err.txt")"
  fi
  if [ "$(code "$dir")" = 255 ]; then
    grep -q 'nicht mehr genug Speicher' "$dir/err.txt" || fail "no memory screen at $limit KiB: $(cat "$dir/err.txt")"
    grep -qv '^sternkat: ' "$dir/err.txt" && fail "memory screen at $limit KiB: a line without 'sternkat: '"
  fi
done
# File names reach the terminal with their control bytes escaped.
run "$dir" --import --probe $'fehlt\e[31m.txt'
grep -qF 'fehlt\x1b[31m.txt: Datei nicht gefunden' "$dir/err.txt" || fail "import error: $(cat -v "$dir/err.txt")"
run "$dir" --liste --katalog $'weg\e]0;x\a.dat'
grep -qF 'Katalog "weg\x1b]0;x\x07.dat" gibt es nicht' "$dir/err.txt" || fail "note: $(cat -v "$dir/err.txt")"
# So do the file names and words that a wrong call quotes back.
run "$dir" --karte $'bild\e]0;x\a.txt'
grep -qF 'nicht »bild\x1b]0;x\x07.txt«' "$dir/err.txt" || fail "usage error: $(cat -v "$dir/err.txt")"
run "$dir" --export $'csv\e[2J'
grep -qF 'Format »csv\x1b[2J«' "$dir/err.txt" || fail "usage error: $(cat -v "$dir/err.txt")"

# --liste: the table; --arten filters, --sortiert gives F7's order.
dir=$(fresh)
run "$dir" --liste
[ "$(wc -l < "$dir/out.txt")" = $(($(wc -c < "$dir/Sternkat.dat") / 48 + 1)) ] || fail "--liste line count"
read -r nr kind x y z pl mo st rest < <(sed -n 2p "$dir/out.txt")
[ "$nr $kind $x $y $z $pl $mo $st" = "1 PS 1200 -340 880 7 12 --" ] || fail "--liste row: $(sed -n 2p "$dir/out.txt")"
[ "$rest" = "Aldebrin        1526.43" ] || fail "--liste name and distance: '$rest'"
run "$dir" --liste --arten ps,op --bezug 1200,-340,880
awk '$2 != "PS" && $2 != "OP" { exit 1 }' "$dir/out.txt" || fail "--arten let other kinds through"
grep -qE '^ *1 +PS .*Aldebrin +0\.00$' "$dir/out.txt" || fail "--bezug distance: $(head -3 "$dir/out.txt")"
scripted "$dir" F7 E Esc J
run "$dir" --liste --sortiert
awk '{ print $2 ";" $3 ";" $4 ";" $5 }' "$dir/out.txt" > "$dir/sorted.txt"
cut -d';' -f1-4 "$dir/sternkat.exp" | tr -d '\r' | cmp -s - "$dir/sorted.txt" || fail "--sortiert differs from F7"

# --karte: the PCX is byte for byte S's file for the same state; PNG and SVG agree with it.
dir=$(fresh)
scripted "$dir" F4 + 0 3 M Up Right D text:sternkarte Enter S Esc Esc J
[ -f "$dir/sternkar.pcx" ] || fail "S wrote no picture"
set -- --bereich 1600 --namen --arten PS,OP,SN,GS,BH,US,UM,MH --breit --mitte 100,0,100
run "$dir" --karte sternkarte.pcx "$@"
[ "$(code "$dir")" = 0 ] || fail "--karte gave $(code "$dir"): $(cat "$dir/err.txt")"
cmp -s "$dir/sternkarte.pcx" "$dir/sternkar.pcx" || fail "--karte .pcx differs from S's file"
# "-" is standard output: PNG unless --format names another; a PCX or PNG never goes to
# a terminal.
(cd "$dir" && "$sternkat" --karte - --format pcx "$@" > stdout.pcx) || fail "--karte - --format pcx gave $?"
cmp -s "$dir/stdout.pcx" "$dir/sternkar.pcx" || fail "--karte - --format pcx differs from S's file"
for format in png svg; do
  run "$dir" --karte "datei.$format" "$@"
  named=()
  [ $format = svg ] && named=(--format svg)
  (cd "$dir" && "$sternkat" --karte - "$@" "${named[@]}" > "stdout.$format") || fail "--karte - ($format) gave $?"
  cmp -s "$dir/stdout.$format" "$dir/datei.$format" || fail "--karte - ($format) differs from the file"
done
if command -v script > /dev/null; then
  for format in "" "--format pcx"; do
    (cd "$dir" && script -qec "$sternkat --karte - $format" /dev/null > tty.txt 2>&1; echo $? > code.txt)
    [ "$(code "$dir")" = 64 ] || fail "--karte - $format to a terminal gave $(code "$dir")"
    grep -q '^sternkat: .*ins Terminal' "$dir/tty.txt" || fail "--karte - to a terminal: $(cat -v "$dir/tty.txt")"
  done
fi
scripted "$dir" F4 S Esc Esc J
mkdir -p "$dir/sub"
run "$dir" --karte "$dir/sub/noname.PCX"
cmp -s "$dir/noname.pcx" "$dir/sub/noname.PCX" || fail "--karte with the start state differs from S"
if "$python" -c 'import PIL' 2> /dev/null; then
  run "$dir" --karte bild.png "$@"
  check png "$dir/sternkar.pcx" "$dir/bild.png" 1
  run "$dir" --karte sub/noname.png --skalierung 3
  check png "$dir/noname.pcx" "$dir/sub/noname.png" 3
  renderer=""
  command -v rsvg-convert > /dev/null && renderer=rsvg
  [ -z "$renderer" ] && command -v convert > /dev/null && renderer=magick
  if [ -n "$renderer" ]; then
    for variant in "--namen" "--breit --bereich 700 --mitte 1200,0,880 --namen"; do
      # shellcheck disable=SC2086
      run "$dir" --karte karte.svg $variant
      # shellcheck disable=SC2086
      run "$dir" --karte karte.pcx $variant
      if [ $renderer = rsvg ]; then
        rsvg-convert -w 640 -h 480 "$dir/karte.svg" -o "$dir/karte-svg.png"
      else
        convert "$dir/karte.svg" "$dir/karte-svg.png"
      fi
      check svg "$dir/karte.pcx" "$dir/karte-svg.png"
    done
    grep -q '>Aldebrin</text>' "$dir/karte.svg" || fail "SVG has no label text"
    grep -q '<circle ' "$dir/karte.svg" || fail "SVG has no circles"
  else
    echo "no SVG renderer; skipping the SVG picture" >&2
  fi
else
  echo "python3 with PIL is missing; skipping the PNG and SVG pictures" >&2
fi

# The install: program, help file and man page; a moved install still finds its help.
build=$(dirname "$sternkat")
if [ -f "$build/cmake_install.cmake" ]; then
  DESTDIR="$work/dest" cmake --install "$build" --prefix /opt/sk > /dev/null || fail "cmake --install"
  mv "$work/dest/opt/sk" "$work/moved"
  for f in bin/sternkat share/sternkat/sternkat.hel share/man/man6/sternkat.6.gz \
    share/doc/sternkat/copyright share/doc/sternkat/changelog.gz; do
    [ -f "$work/moved/$f" ] || fail "install left out $f"
  done
  [ "$("$work/moved/bin/sternkat" --version | cut -c1-14)" = "Sternkat 1.000" ] || fail "installed --version"
  dir=$(fresh)
  printf 'F1\n' > "$dir/keys.txt"
  (cd "$dir" && STERNKAT_SCRIPT=keys.txt STERNKAT_SCREEN=screen.txt "$work/moved/bin/sternkat" > /dev/null 2>&1)
  grep -q 'Sternkat-Hilfe' "$dir/screen.txt" || fail "installed help viewer found no help file"
  if command -v groff > /dev/null && command -v preconv > /dev/null; then
    warnings=$(gzip -dc "$work/moved/share/man/man6/sternkat.6.gz" | preconv | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "man page: $warnings"
  fi
fi

[ $failures -eq 0 ] || exit 1
echo "command line: ok"
