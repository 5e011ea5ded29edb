#!/usr/bin/env bash
# Scripted runs of the real binary: the final screen, the exit code of a script that runs
# out, and the memory screen when the process may not grow (ulimit -v).
set -euo pipefail
binary=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A whole start and end on the sample catalogue.
cp "$data/Sternkat.dat" .
before=$(md5sum Sternkat.dat | cut -d' ' -f1)
printf 'Esc\nJ\n' > quit.keys
STERNKAT_SCRIPT=quit.keys STERNKAT_SCREEN=screen.txt "$binary" || fail "exit code $?"
grep -q '^Bye bye!' screen.txt || fail "no Bye bye! on the final screen"
[ "$(md5sum Sternkat.dat | cut -d' ' -f1)" = "$before" ] || fail "catalogue changed by start and quit"

# A script that ends while the program waits: exit code 250 and a message.
printf '' > empty.keys
set +e
STERNKAT_SCRIPT=empty.keys "$binary" 2> err.txt
code=$?
set -e
[ $code -eq 250 ] || fail "exhausted script gave $code"
grep -q 'Skript ist zu Ende' err.txt || fail "no message for the exhausted script"
[ "$(md5sum Sternkat.dat | cut -d' ' -f1)" = "$before" ] || fail "catalogue changed by a broken run"

# A script that cannot be read is refused before anything starts.
printf 'Enter\nNoSuchKey\n' > bad.keys
set +e
STERNKAT_SCRIPT=bad.keys "$binary" 2> err.txt
code=$?
set -e
[ $code -eq 2 ] || fail "bad script gave $code"
grep -q 'Skriptzeile 2' err.txt || fail "bad script line not named"
# The line is quoted with its control bytes escaped: nothing of it reaches the terminal.
printf 'Enter\nBogus\033]0;PWN\a\n' > bad.keys
set +e
STERNKAT_SCRIPT=bad.keys "$binary" 2> err.txt
set -e
grep -qF 'Bogus\x1b]0;PWN\x07' err.txt || fail "bad script line not shown escaped"
! grep -q $'\e' err.txt || fail "bad script line sent an escape byte"

# Two million records under a limit of 150 MB: the memory screen, 255, the file untouched.
# AddressSanitizer reserves far more address space than any such limit allows, so a
# sanitized build leaves this to the plain one (CI runs both).
if [ -n "${STERNKAT_E2E_SANITIZED:-}" ]; then
  echo "scripted runs: ok (the memory limit needs a build without the sanitizers)"
  exit 0
fi
# The copy of the records a start keeps for its save is no condition: under a limit where
# only the list fits (the smallest at which --liste, which keeps no copy, gets through), a
# start and quit gets through too, the catalogue untouched.
head -c $((48 * 400000)) /dev/zero > Sternkat.dat
before=$(md5sum Sternkat.dat | cut -d' ' -f1)
limit=20000
while ! (ulimit -v $limit; STERNKAT_VERLAUF=aus "$binary" --liste > /dev/null 2>&1); do
  limit=$((limit + 2500))
  [ $limit -le 400000 ] || fail "--liste of 400 000 objects did not run under any limit"
done
set +e
(ulimit -v $((limit + 5000)); STERNKAT_VERLAUF=aus STERNKAT_SCRIPT=quit.keys "$binary" > /dev/null 2>&1)
code=$?
set -e
[ $code -eq 0 ] || fail "start and quit under the limit of the list alone ($limit KiB) gave $code"
[ "$(md5sum Sternkat.dat | cut -d' ' -f1)" = "$before" ] || fail "data file touched under a limit"

head -c $((48 * 2000000)) /dev/zero > Sternkat.dat
before=$(md5sum Sternkat.dat | cut -d' ' -f1)
set +e
(ulimit -v 150000; STERNKAT_SCRIPT=quit.keys STERNKAT_SCREEN=screen.txt "$binary")
code=$?
set -e
[ $code -eq 255 ] || fail "out of memory gave $code"
grep -q '^Kritischer Fehler!!!' screen.txt || fail "no memory screen"
grep -q '^Das Programm wurde beendet!' screen.txt || fail "memory screen incomplete"
[ "$(md5sum Sternkat.dat | cut -d' ' -f1)" = "$before" ] || fail "data file touched"
echo "scripted runs: ok"
