# Start-up and shutdown of the real program in a real terminal (tmux): the registration
# lines and the missing-data message, the wipe question of "-k", the exit codes of broken
# data files, the "Bye bye!" left behind, and a terminal given back as it was.
# Usage: bash startup_test.sh <path-to-sternkat> [data-dir]
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# Quits from the browser: Esc, then J at the question (the question needs no wait of its own,
# send_key waits for the screen).
quit_browser() {
  send_key Escape
  send_key J
}

# The terminal is back to normal once the program has ended.
expect_restored() {
  check "$1: main screen again" [ "$(alternate_on)" = 0 ]
}

# Row 12 carries the message on the bar's colours: white on light red, shown as bright
# red (16 colours) or red with a bold white (8 colours, TERM=screen).
message_bar_colours_ok() {
  local term=$1 rows
  rows=$(screen_colours | sed -n '11,13p')
  if [ "$term" = screen ]; then
    grep -q $'\e\\[1m' <<< "$rows" && grep -q '41m' <<< "$rows"
  else
    grep -q '97m' <<< "$rows" && grep -q '101m' <<< "$rows"
  fi
}

for term in tmux-256color screen; do
  echo "== TERM=$term"

  # No argument, empty folder: registration, the missing-file message, an empty catalogue.
  dir=$(new_folder)
  start_sternkat "$dir" "$term"
  wait_for_text "Sternkat-Datendatei nicht gefunden! Evtl. im falschen Verzeichnis"
  wait_for_stable
  check "$term: driver registered" screen_has "Registriere den EGAVGAdriver : OK"
  check "$term: font registered" screen_has "Registriere den SmallFont : OK"
  check "$term: ready" screen_has "Programm bereit!"
  check "$term: umlauts as UTF-8" screen_has "Viel Spaß!"
  check "$term: message on row 12" \
    [ "$(screen_row 12 | sed 's/ *$//')" = "Sternkat-Datendatei nicht gefunden! Evtl. im falschen Verzeichnis" ]
  check "$term: message bar colours" message_bar_colours_ok "$term"
  check "$term: alternate screen while running" [ "$(alternate_on)" = 1 ]
  if [ "$term" = tmux-256color ]; then
    # Too small a window: a notice instead; keys still count; the screen comes back.
    tmux_cmd resize-window -t "$E2E_SESSION" -x 60 -y 20
    wait_for_text "Das Terminal ist zu klein: Sternkat braucht mindestens 80x25" 5
    check "notice names the size" screen_has "(jetzt 60x20)."
    send_key Space
    tmux_cmd resize-window -t "$E2E_SESSION" -x 80 -y 25
    wait_for_text "Entfernung" 5
    check "browser after the window grew" screen_lacks "zu klein"
  else
    send_key Space
  fi
  quit_browser
  code=$(wait_for_exit) || exit 1
  check "$term: exit code 0" [ "$code" = 0 ]
  check "$term: Bye bye! stays after the end" final_has "Bye bye!"
  check "$term: empty data file written" [ "$(file_size "$dir/Sternkat.dat")" = 0 ]
  expect_restored "$term"

  # "-k", x is ignored, n refuses: nothing is written.
  dir=$(new_folder)
  head -c 96 /dev/urandom > "$dir/Sternkat.dat"
  cp "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
  start_sternkat "$dir" "$term" -k
  wait_for_text "Achtung! Alle gespeicherten Daten gehen verloren"
  wait_for_text "chen (J/N)?"
  check "$term -k: question in German" screen_has "Wollen Sie wirklich alle Sternkat-Daten löschen (J/N)?"
  send_key x
  check "$term -k: x is ignored" [ ! -s "$dir/.exitcode" ]
  send_key n
  code=$(wait_for_exit) || exit 1
  check "$term -k n: exit code 0" [ "$code" = 0 ]
  check "$term -k n: Programm abgebrochen stays" final_has "Programm abgebrochen"
  check "$term -k n: data file unchanged" cmp -s "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
  expect_restored "$term -k n"
done

# What "-k j", "-K" and "-kx" do to the data file is the unit tests' (StartupTest); here
# only what a real terminal adds.

# A data file of 100 bytes is no whole number of records: read error 100, file untouched.
dir=$(new_folder)
head -c 100 /dev/urandom > "$dir/Sternkat.dat"
cp "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
start_sternkat "$dir" tmux-256color
code=$(wait_for_exit) || exit 1
check "100-byte file: exit code 100" [ "$code" = 100 ]
check "100-byte file: unchanged" cmp -s "$dir/Sternkat.dat" "$E2E_TMP/before.dat"
expect_restored "100-byte file"

# A folder where the data file belongs: it cannot be written at the end; the program offers
# to try again, and on N stops with the error number; the folder keeps what it holds.
dir=$(new_folder)
mkdir "$dir/Sternkat.dat"
echo "bleibt" > "$dir/Sternkat.dat/inhalt.txt"
start_sternkat "$dir" tmux-256color
wait_for_text "Sternkat-Datendatei nicht gefunden!"
send_key Space
quit_browser
wait_for_text "Nochmal versuchen (J/N)?"
send_key n
code=$(wait_for_exit) || exit 1
check "folder as data file: an error number as exit code ($code)" \
  [ "$code" -gt 0 -a "$code" -lt 250 ]
check "folder as data file: nothing lost" [ "$(cat "$dir/Sternkat.dat/inhalt.txt")" = bleibt ]
check "folder as data file: no Bye bye!" final_lacks "Bye bye!"
expect_restored "folder as data file"

e2e_finish
