# A history of the first version (one row per sighting), made by the Sternkat of that
# version in a season of play, upgraded in place: every question answers as that Sternkat
# answered on the same files, the view `sightings` shows the same rows in the same order,
# and the upgraded history records the next import.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
e2e_init "$@"
python=$(command -v python3) || { echo "python3 is missing; skipping"; exit 0; }
if ! "$python" -c 'import sqlite3' 2> /dev/null; then echo "python3 without sqlite3; skipping"; exit 0; fi
probe=$(new_folder)
if ! (cd "$probe" && "$E2E_BINARY" --verlauf > /dev/null 2>&1); then
  echo "built without the history; skipping"
  exit 0
fi
fixture=$here/history_v1

# A folder with the catalogue and its history of the first version.
version1() {
  local dir
  dir=$(new_folder)
  cp "$fixture/Sternkat.dat" "$dir/"
  "$python" -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript(open(sys.argv[2]).read())
db.close()' "$dir/Sternkat.db" "$fixture/history_v1.sql"
  echo "$dir"
}
version() { "$python" -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("PRAGMA user_version").fetchone()[0])' "$1/Sternkat.db"; }
same() {  # same WHAT EXPECTED-FILE ACTUAL-FILE
  if cmp -s "$2" "$3"; then echo "ok: $1"; else
    echo "FAIL: $1" >&2
    diff "$2" "$3" | head -20 >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

dir=$(version1)
check "the fixture is of the first version" [ "$(version "$dir")" = 1 ]
(cd "$dir" && "$E2E_BINARY" --verlauf > verlauf.txt 2> err.txt)
check "the first question upgrades the history" [ "$(version "$dir")" = 2 ]
check "the upgrade says nothing" [ ! -s "$dir/err.txt" ]
same "--verlauf as before" "$fixture/verlauf.txt" "$dir/verlauf.txt"
(cd "$dir" && for p in $(cat "$fixture/positions.txt") 5,5,5; do
  echo "== $p"
  "$E2E_BINARY" --objekt "$p" 2>&1
done > objekt.txt)
same "--objekt of every position as before" "$fixture/objekt.txt" "$dir/objekt.txt"
(cd "$dir" && "$E2E_BINARY" --kurs > kurs.txt 2>&1)
same "--kurs as before" "$fixture/kurs.txt" "$dir/kurs.txt"
(cd "$dir" && { "$E2E_BINARY" --neu --seit 1; "$E2E_BINARY" --neu --seit 9; "$E2E_BINARY" --neu; } > neu.txt 2>&1)
same "--neu as before" "$fixture/neu.txt" "$dir/neu.txt"
(cd "$dir" && "$E2E_BINARY" --liste --verlauf > liste.txt 2>&1)
same "--liste --verlauf as before" "$fixture/liste.txt" "$dir/liste.txt"
(cd "$dir" && "$E2E_BINARY" --export json --verlauf > export.json 2>&1)
same "--export json --verlauf as before" "$fixture/export.json" "$dir/export.json"
"$python" -c 'import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT seq, event, x, y, z, kind, planets, moons, "
    "stars, name, outcome FROM sightings ORDER BY seq")
for row in rows:
    print("|".join("" if v is None else str(v) for v in row))' "$dir/Sternkat.db" > "$dir/sightings.txt"
same "the view shows the first version's rows" "$fixture/sightings.txt" "$dir/sightings.txt"

# Upgraded by an import: the import is recorded behind the events of the first version.
dir=$(version1)
"$python" -c 'import sys
open(sys.argv[1], "wb").write(b"Zugbericht\r\n      Position : 500/0/500\r\n"
    b"      Ergebnisse der Raumabtastung relativ zur Schiffsposition:\r\n"
    b"      Position : 500/0/500\r\n      Sternortung 1/2/3\r\nEnde\r\n")' "$dir/neu.txt"
(cd "$dir" && "$E2E_BINARY" --import neu.txt > /dev/null 2> err.txt && "$E2E_BINARY" --verlauf > verlauf.txt)
check "an import upgrades the history" [ "$(version "$dir")" = 2 ]
check "the import says nothing" [ ! -s "$dir/err.txt" ]
head -n "$(wc -l < "$fixture/verlauf.txt")" "$dir/verlauf.txt" > "$dir/before.txt"
same "the events of the first version stay" "$fixture/verlauf.txt" "$dir/before.txt"
check "the import is the next event" grep -q "^$(($(wc -l < "$fixture/verlauf.txt") + 1)) .*neu.txt  1 neu" "$dir/verlauf.txt"
(cd "$dir" && "$E2E_BINARY" --objekt 501,2,503 > objekt.txt 2>&1)
check "its sighting is found" grep -q "neu.txt  neu: US" "$dir/objekt.txt"

e2e_finish
