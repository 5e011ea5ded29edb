# The catalogue is never lost or spoilt: SIGTERM and SIGHUP save before the end, also when
# a second hang-up comes during the save, a second Sternkat on the same catalogue is turned
# away, a full disk or the file-size limit leaves the old file whole, names full of control
# bytes stay in their columns, and file names on standard error are escaped.
# Usage: bash reliability_test.sh <path-to-sternkat> [data-dir]
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# record KIND X [NAME]: one 48-byte record of the data file on standard output.
record() {
  python3 - "$@" <<'PY'
import struct, sys
kind, x = int(sys.argv[1]), int(sys.argv[2])
name = sys.argv[3].encode('latin-1') if len(sys.argv) > 3 else b''
r = struct.pack('<iiiBhhB', x, 0, 0, kind, 3 if kind == 0 else 0, 2 if kind == 0 else 0, len(name))
sys.stdout.buffer.write((r + name).ljust(48, b'\0'))
PY
}

# exchange_lines COUNT: COUNT black holes in the exchange format.
exchange_lines() {
  local i
  for ((i = 1; i <= $1; i++)); do printf 'BH;%d;2;3\r\n' "$i"; done
}

# row_is N PATTERN: row N of the screen matches the shell pattern.
row_is() {
  local row
  row=$(screen_row "$1")
  # shellcheck disable=SC2254
  case "$row" in $2) return 0 ;; esac
  echo "row $1: '$row'" >&2
  return 1
}

program_pid() {
  pgrep -P "$(tmux_cmd display -p -t "$E2E_SESSION" '#{pane_pid}')" -x sternkat
}

# SIGTERM and SIGHUP: the session's list is saved, the old one kept as Sternkat.bak.
for signal in TERM HUP; do
  dir=$(new_folder)
  { record 2 1; record 2 2; } > "$dir/Sternkat.dat"
  cp "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
  exchange_lines 1 > "$dir/sternkat.exp"
  start_sternkat "$dir" tmux-256color -l
  wait_for_text "Entfernung"
  pid=$(program_pid)
  check "$signal: the program is found" [ -n "$pid" ]
  kill -"$signal" "$pid"
  code=$(wait_for_exit) || exit 1
  expected=$([ "$signal" = TERM ] && echo 143 || echo 129)
  check "$signal: exit code $expected ($code)" [ "$code" = "$expected" ]
  check "$signal: the session's list was saved" [ "$(file_size "$dir/Sternkat.dat")" = 48 ]
  check "$signal: the old catalogue is Sternkat.bak" cmp -s "$dir/Sternkat.bak" "$E2E_TMP/before.dat"
  check "$signal: main screen again" [ "$(alternate_on)" = 0 ]
done

# Two SIGHUPs, as a closed window brings them, the second while the save of a million
# objects is under way: the save is not cut short and leaves no temporary behind.
dir=$(new_folder)
python3 -c '
import struct, sys
sys.stdout.buffer.write(b"".join(struct.pack("<iiiB", i, 2, 3, 2).ljust(48, b"\0")
                                 for i in range(1000000)))' > "$dir/Sternkat.dat"
start_sternkat "$dir" tmux-256color
wait_for_text "Entfernung" 20
send_key Down
send_key DC
send_key J
pid=$(program_pid)
kill -HUP "$pid"
sleep 0.05
kill -HUP "$pid" 2> /dev/null
code=$(wait_for_exit 30) || exit 1
check "two hang-ups: exit code 129 ($code)" [ "$code" = 129 ]
check "two hang-ups: one object fewer saved" [ "$(file_size "$dir/Sternkat.dat")" = 47999952 ]
check "two hang-ups: no temporary left" [ ! -e "$dir/Sternkat.dat.neu" ]

# Two instances: the second start, interactive or scripted, is turned away with 75 and
# touches nothing.
dir=$(new_folder)
{ record 2 1; record 2 2; } > "$dir/Sternkat.dat"
cp "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
start_sternkat "$dir" tmux-256color
wait_for_text "Entfernung"
scripted_run "$dir" 'Esc\nJ\n'
check "second instance: exit code 75 ($rc)" [ "$rc" = 75 ]
check "second instance: says why" grep -q "anderen Sternkat" "$dir/stderr.txt"
check "second instance: no backup made" [ ! -e "$dir/Sternkat.bak" ]
scripted_run "$dir" 'j\n' -k
check "second instance with -k: exit code 75 ($rc)" [ "$rc" = 75 ]
check "second instance: catalogue untouched" cmp -s "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
send_key Escape
send_key J
code=$(wait_for_exit) || exit 1
check "first instance: ends normally ($code)" [ "$code" = 0 ]
scripted_run "$dir" 'Esc\nJ\n'
check "after the first ended: a new start runs ($rc)" [ "$rc" = 0 ]

# A write past the file-size limit: error 101 after the question, not a kill by SIGXFSZ.
dir=$(new_folder)
record 2 1 > "$dir/Sternkat.dat"
cp "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
exchange_lines 3000 > "$dir/sternkat.exp"
printf 'Esc\nJ\nN\n' > "$dir/keys.txt"
rc=0
(cd "$dir" && ulimit -f 64 && STERNKAT_SCRIPT=keys.txt STERNKAT_SCREEN=screen.txt \
  "$E2E_BINARY" -l </dev/null >/dev/null 2>stderr.txt) || rc=$?
check "file-size limit: exit code 101 ($rc)" [ "$rc" = 101 ]
check "file-size limit: the question was asked" grep -q "Nochmal versuchen" "$dir/screen.txt"
check "file-size limit: old catalogue whole" cmp -s "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
check "file-size limit: no temporary left" [ ! -e "$dir/Sternkat.dat.neu" ]

# A full disk (a small tmpfs, where the tests may mount one).
dir=$(new_folder)
mkdir "$dir/klein"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=64k tmpfs "$dir/klein" 2>/dev/null; then
  record 2 1 > "$dir/klein/Sternkat.dat"
  cp "$dir/klein/Sternkat.dat" "$E2E_TMP/before.dat"
  exchange_lines 3000 > "$dir/klein/sternkat.exp"
  scripted_run "$dir/klein" 'Esc\nJ\n' -l
  cp "$dir/klein/screen.txt" "$dir/screen.txt"
  check "full disk: exit code 101 ($rc)" [ "$rc" = 101 ]
  check "full disk: the reason is shown" grep -q "Der Datenträger ist voll." "$dir/screen.txt"
  check "full disk: old catalogue whole" cmp -s "$dir/klein/Sternkat.dat" "$E2E_TMP/before.dat"
  check "full disk: no temporary left" [ ! -e "$dir/klein/Sternkat.dat.neu" ]
  umount "$dir/klein"
else
  echo "skip: full disk (needs root and tmpfs)"
fi

# The history on a full disk: a change made elsewhere that it has no room to record is
# named with that reason, not with the error of the rollback behind it.
dir=$(new_folder)
mkdir "$dir/klein"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=2m tmpfs "$dir/klein" 2>/dev/null; then
  record 2 1 > "$dir/klein/Sternkat.dat"
  (cd "$dir/klein" && "$E2E_BINARY" --liste > /dev/null 2>&1)
  exchange_lines 20000 > "$E2E_TMP/more.exp"
  (cd "$dir/klein" && STERNKAT_VERLAUF=aus "$E2E_BINARY" --import "$E2E_TMP/more.exp" > /dev/null)
  room=$(df -k "$dir/klein" | awk 'NR == 2 { print $4 }')
  head -c $(((room - 96) * 1024)) /dev/zero > "$dir/klein/fill"
  rc=0
  (cd "$dir/klein" && "$E2E_BINARY" --liste > /dev/null 2> "$dir/stderr.txt") || rc=$?
  check "history on a full disk: the command ends well ($rc)" [ "$rc" = 0 ]
  check "history on a full disk: the reason is named" grep -q "der Datenträger ist voll" "$dir/stderr.txt"
  umount "$dir/klein"
else
  echo "skip: history on a full disk (needs root and tmpfs)"
fi

# Names full of control bytes stay glyphs in their columns on a real terminal.
dir=$(new_folder)
{ record 0 7 "$(printf 'ok\r\b\b\b\b\bXX\n\n\n\n\n\n\n\n\n\n\n\n\a')"; record 2 8; } > "$dir/Sternkat.dat"
start_sternkat "$dir" tmux-256color
wait_for_text "S  T  E  R  N  K  A  T" 15
send_key Down
wait_for_text "Entfernung"
check "control bytes: the header stays on row 1" row_is 1 "Nr  Kg*"
check "control bytes: the name's row keeps its number" row_is 12 "1   PS 7 *"
check "control bytes: the head above it" row_is 11 "0   MH 0*"
check "control bytes: the second object is on the next row" row_is 13 "2   BH 8 *"
send_key Escape
send_key J
code=$(wait_for_exit) || exit 1
check "control bytes: saved unchanged" [ "$(file_size "$dir/Sternkat.dat")" = 96 ]

# File names on standard error are escaped.
dir=$(new_folder)
: > "$dir/Sternkat.dat"
scripted_run "$dir" '' -a "$(printf 'r\033]0;PWN\a.txt')"
check "escaped name: an error number ($rc)" [ "$rc" = 2 ]
check "escaped name: no escape byte on standard error" bash -c "! grep -q \$'\\e' '$dir/stderr.txt'"
check "escaped name: shown escaped" grep -qF 'r\x1b]0;PWN\x07.txt' "$dir/stderr.txt"

e2e_finish
