#!/usr/bin/env bash
# Turn reports and the exchange file, end to end: "-a report.txt" echoes the report's
# objects and waits for a key, the browser then lists them at the top; E writes
# sternkat.exp, and "-l" on a fresh start rebuilds the same catalogue from it. Most runs
# are scripted on the headless host; one runs in a real terminal (tmux).
# Usage: exchange_test.sh <sternkat> <data folder>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
sternkat=$E2E_BINARY
data=$(cd "$E2E_DATA" && pwd)
work=$(new_folder)

# Records of a data file, one 48-byte record a line in hex.
records() { od -An -v -tx1 "$1" | awk '{ r = r $0 } NR % 3 == 0 { print r; r = "" }'; }
# The lines of a text in reverse order.
reversed() { awk '{ l[NR] = $0 } END { for (i = NR; i > 0; i--) print l[i] }'; }
# Size of a file in bytes.
size() { wc -c <"$1" | tr -d ' '; }

echo_lines=(
  "1200/-340/75/Planetensystem : Ysolde  PL : 7  MN : 19"
  "1215/-348/78/unbekannter Stern"
  "1178/-336/64/unbekannter Stern"
  "1206/-334/73/unbekannte Masse"
  "1240/-353/84/unbekannte Masse"
  "1215/-348/78/Planetensystem : noch kein Name  PL : 3  MN : 4"
  "1215/-348/78/Planetensystem : Neu-Gödelheim  PL : ??  MN : ??"
  "1215/-348/78/1 Stern"
  "1206/-334/73/Gas und Staubwolke"
  "1240/-353/84/Black Hole"
  "1300/-400/100/Supernova"
  "1500/-500/120/Mega Black Hole"
  "1180/-336/64/Neutronenstern"
  "1100/-300/50/4 Sterne"
  "1050/-280/45/3 Sterne"
  "1000/-250/40/2 Sterne"
)
expect_echo() {
  local i
  for i in "${!echo_lines[@]}"; do expect_row "$1" $((i + 1)) "${echo_lines[$i]}"; done
  expect_row "$1" 17 ""
  [[ -z $(sed -n 17,25p "$1/screen.txt" | tr -d ' \n') ]] || miss "$1: text below the echo lines"
}

# 1. The import echoes every object and then waits for a key (the script runs out there).
mkdir "$work/report"
cp "$data/Sternkat.dat" "$data/report.txt" "$work/report/"
scripted_run "$work/report" "" -a report.txt
[[ $rc == 250 ]] || miss "import without a key: exit code $rc, expected 250 (waiting)"
expect_echo "$work/report"

# 2. The same report from standard input (no file name).
mkdir "$work/stdin"
cp "$data/Sternkat.dat" "$work/stdin/"
rc=0
(cd "$work/stdin" && printf '' >keys.txt && STERNKAT_SCRIPT=keys.txt STERNKAT_SCREEN=screen.txt \
  "$sternkat" -a <"$data/report.txt" >/dev/null 2>stderr.txt) || rc=$?
[[ $rc == 250 ]] || miss "import from standard input: exit code $rc"
expect_echo "$work/stdin"

# 3. After a key the browser lists the new objects at the top, newest first.
scripted_run "$work/report" 'Space\nHome\n' -a report.txt
expect_row "$work/report" 12 "0   MH 0       0       0"
expect_row "$work/report" 13 "1   OP 1000    -250    40      2Sterne"
expect_row "$work/report" 16 "4   NE 1180    -336    64"
expect_row "$work/report" 19 "7   BH 1240    -353    84"
expect_row "$work/report" 20 "8   GS 1206    -334    73"
expect_row "$work/report" 21 "9   US 1178    -336    64"
expect_row "$work/report" 22 "10  PS 1215    -348    78      3   4   Neu-Gödelheim"

# 4. Import, export with E and quit: the data file and the exchange file hold the catalogue.
cp "$data/Sternkat.dat" "$work/report/"
scripted_run "$work/report" 'Space\nE\nEsc\nJ\n' -a report.txt
[[ $rc == 0 ]] || miss "import, export and quit: exit code $rc"
exp="$work/report/sternkat.exp"
[[ -f $exp ]] || miss "E wrote no sternkat.exp"
[[ $(head -c 10 "$exp" | od -An -c | tr -s ' ') == " M H ; 0 ; 0 ; 0 \r \n" ]] ||
  miss "the exchange file does not start with the head's line MH;0;0;0 CR LF"
grep -q $'^PS;1215;-348;78;3;4;Neu-G\x94delheim\r$' "$exp" ||
  miss "the refined planetary system is missing from the exchange file (code page 437)"
objects=$(($(size "$work/report/Sternkat.dat") / 48))
lines=$(wc -l <"$exp" | tr -d ' ')
[[ $lines == $((objects + 1)) ]] || miss "$lines exchange lines for $objects objects and the head"

# 5. "-l" on a fresh start builds the list from the exchange file alone, in reverse order;
#    doing it twice gives the first catalogue back byte for byte.
mkdir "$work/first" "$work/second"
cp "$exp" "$work/first/"
scripted_run "$work/first" 'E\nEsc\nJ\n' -l
[[ $rc == 0 ]] || miss "-l run: exit code $rc"
[[ $(records "$work/first/Sternkat.dat" | reversed) == $(records "$work/report/Sternkat.dat") ]] ||
  miss "-l did not rebuild the catalogue (in reverse order)"
cp "$work/first/sternkat.exp" "$work/second/"
scripted_run "$work/second" 'Esc\nJ\n' -l
[[ $rc == 0 ]] || miss "second -l run: exit code $rc"
cmp -s "$work/second/Sternkat.dat" "$work/report/Sternkat.dat" ||
  miss "two rounds through the exchange file changed the catalogue"

# 6. "-l" without an exchange file: the message, then an empty list.
mkdir "$work/missing"
scripted_run "$work/missing" '' -l
expect_row "$work/missing" 12 "Kein 'Sternkat.Exp'-Exportdatei gefunden"
scripted_run "$work/missing" 'Space\nEsc\nJ\n' -l
[[ $rc == 0 && $(size "$work/missing/Sternkat.dat") == 0 ]] ||
  miss "-l without an exchange file: exit code $rc or a data file that is not empty"

# 7. A report that cannot be opened ends the program with the I/O error number.
scripted_run "$work/missing" '' -a fehlt.txt
[[ $rc == 2 ]] || miss "missing report: exit code $rc, expected 2"

# 8. In a real terminal: the echo stays until a key is pressed, then the browser.
folder=$(new_folder)
cp "$data/Sternkat.dat" "$data/report.txt" "$folder/"
start_sternkat "$folder" tmux-256color -a report.txt
wait_for_text "1000/-250/40/2 Sterne"
wait_for_stable
check "the echo starts at the top" [ "$(screen_row 1)" = "${echo_lines[0]}" ]
check "the planetary system's name is shown with its umlaut" screen_has "Neu-Gödelheim  PL : ??"
sleep 0.3
check "the echo waits for a key" screen_has "1000/-250/40/2 Sterne"
send_key Space
send_key Home
wait_for_text "10  PS 1215    -348    78      3   4   Neu-Gödelheim"
check "the newest object stands behind the head" screen_has "1   OP 1000    -250    40      2Sterne"
send_key E
send_key Escape
send_key j
code=$(wait_for_exit) || exit 1
check "terminal run ends with code 0" [ "$code" = 0 ]
check "E wrote the exchange file in the terminal run" cmp -s "$folder/sternkat.exp" "$exp"

e2e_finish
