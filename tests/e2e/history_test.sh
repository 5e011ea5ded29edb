# The history beside the catalogue on the real binary: a season checked against a model,
# a history that is missing, locked, broken or read-only never stopping an import or a
# save, and kill -9 in the middle of an import with history.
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

dir=$(new_folder)
check "a season against the model" "$python" "$here/history_season.py" "$E2E_BINARY" "$dir" \
  "$E2E_DATA/Sternkat.dat"

# V in the browser: the current object's history in a window; the script ends while it is
# open, so the screen left behind is the window's.
scripted_run "$dir" 'Enter\nDown\nV\n'
check "V: the window stays until Esc (the script ran out: $rc)" [ "$rc" = 250 ]
check "V: the window names the object" grep -q "Verlauf von" "$dir/screen.txt"
check "V: first and last seen" grep -q "Erstmals gesehen: " "$dir/screen.txt"
check "V: the last entries with their file" grep -qE "  [0-9]+  [0-9]{2}\.[0-9]{2}\.[0-9]{4} " "$dir/screen.txt"
scripted_run "$dir" 'Enter\nDown\nV\nx\nEsc\nEsc\nJ\n'
check "V: Esc returns to the list, Esc J quits ($rc)" [ "$rc" = 0 ]

# The history's newest entry at each position against the catalogue, kind by kind.
agree() {
  "$python" - "$1" <<'PY'
import sqlite3, struct, sys, os
folder = sys.argv[1]
codes = ["PS", "OP", "BH", "SN", "NE", "GS", "UM", "US", "MH"]
path = os.path.join(folder, "Sternkat.dat")
data = open(path, "rb").read() if os.path.exists(path) else b""
catalogue = {struct.unpack_from("<iii", data, i): codes[data[i + 12]] for i in range(0, len(data), 48)}
state = {}
db = os.path.join(folder, "Sternkat.db")
rows = sqlite3.connect(db).execute("SELECT x, y, z, kind, outcome FROM sightings ORDER BY seq") \
    if os.path.exists(db) else []
for x, y, z, kind, outcome in rows:
    if outcome == "gelöscht":
        state.pop((x, y, z), None)
    else:
        state[(x, y, z)] = kind
sys.exit(0 if state == catalogue else 1)
PY
}
objects() { echo $(($(wc -c < "$1/Sternkat.dat") / 48)); }

# A history that is missing, locked, broken or read-only: the import and its save go on.
for trouble in missing locked broken readonly; do
  dir=$(new_folder)
  cp "$E2E_DATA/Sternkat.dat" "$E2E_DATA/report.txt" "$dir/"
  (cd "$dir" && "$E2E_BINARY" --verlauf > /dev/null)
  before=$(objects "$dir")
  holder=""
  case $trouble in
    missing) rm -f "$dir/Sternkat.db" ;;
    locked)
      "$python" -c 'import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
open(sys.argv[1] + ".held", "w").close()
time.sleep(4)' "$dir/Sternkat.db" &
      holder=$!
      for _ in $(seq 50); do [ -e "$dir/Sternkat.db.held" ] && break; sleep 0.1; done ;;
    broken) printf 'Dies ist keine Datenbank, sondern ein Brief.%.0s' $(seq 100) > "$dir/Sternkat.db" ;;
    readonly)
      if [ "$(id -u)" = 0 ]; then echo "skip: read-only history (root writes anyway)"; continue; fi
      chmod a-w "$dir/Sternkat.db" ;;
  esac
  rc=0
  (cd "$dir" && "$E2E_BINARY" --import report.txt > out.txt 2> err.txt) || rc=$?
  check "$trouble history: the import ends normally ($rc)" [ "$rc" = 0 ]
  check "$trouble history: the import was saved" [ "$(objects "$dir")" -gt "$before" ]
  case $trouble in
    missing) check "missing history: begun anew" agree "$dir" ;;
    locked) check "locked history: one line says so" grep -q "gesperrt" "$dir/err.txt" ;;
    broken)
      check "broken history: moved aside" grep -q "Brief" "$dir/Sternkat.db.kaputt"
      check "broken history: one line says so" grep -q "kaputt" "$dir/err.txt"
      check "broken history: a new one agrees with the catalogue" agree "$dir" ;;
    readonly) check "read-only history: one line says so" grep -q "Verlauf" "$dir/err.txt" ;;
  esac
  [ -n "$holder" ] && wait "$holder"
  # Interactive start and save on the same history.
  scripted_run "$dir" 'Enter\nEsc\nJ\n' -a report.txt
  check "$trouble history: -a starts and saves ($rc)" [ "$rc" = 0 ]
  # Once it can be written again, the next command records what was missed.
  chmod u+w "$dir/Sternkat.db" 2> /dev/null
  (cd "$dir" && "$E2E_BINARY" --verlauf > /dev/null 2>&1)
  check "$trouble history: agrees again after the next command" agree "$dir"
done

# A history begun under a narrow umask in a folder shared by a group gets the catalogue's
# permission bits, as the catalogue keeps its own, so that the others can record too.
dir=$(new_folder)
cp "$E2E_DATA/Sternkat.dat" "$E2E_DATA/report.txt" "$dir/"
chmod 0664 "$dir/Sternkat.dat"
(cd "$dir" && umask 077 && "$E2E_BINARY" --import report.txt > /dev/null 2> err.txt)
check "umask 077: the catalogue keeps its bits" [ "$(stat -c %a "$dir/Sternkat.dat")" = 664 ]
check "umask 077: the new history has the catalogue's bits ($(stat -c %a "$dir/Sternkat.db"))" \
  [ "$(stat -c %a "$dir/Sternkat.db")" = 664 ]
check "umask 077: and was recorded" agree "$dir"

# kill -9 in the middle of imports with history: afterwards the catalogue and the history
# agree, or the next command records the difference.
dir=$(new_folder)
"$python" -c 'import random
r = random.Random(5)
with open("big.exp", "wb") as f:
    f.write(b"MH;0;0;0\r\n")
    for i in range(150000):
        f.write(("%s;%d;%d;%d\r\n" % (r.choice(["US", "UM", "BH", "GS"]), r.randrange(3000),
                 r.randrange(-50, 50), r.randrange(3000))).encode())' && mv big.exp "$dir/"
for delay in 0.05 0.2 0.4 0.7 1.0 1.5; do
  (cd "$dir" && exec "$E2E_BINARY" --import big.exp > /dev/null 2>&1) &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  (cd "$dir" && "$E2E_BINARY" --verlauf > /dev/null 2> err.txt)
  check "kill -9 after ${delay}s: the history agrees with the catalogue" agree "$dir"
  check "kill -9 after ${delay}s: no complaint" [ ! -s "$dir/err.txt" ]
  # A different file each round, so that the next import changes something again.
  printf 'GS;%d;1;1\r\n' "${delay/./}" >> "$dir/big.exp"
done

e2e_finish
