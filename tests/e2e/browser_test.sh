#!/usr/bin/env bash
# A whole visit to the object browser in a real terminal (tmux): start on the sample
# catalogue, cut the intro short, move, insert a planetary system, meet the duplicate
# dialog, delete, set a reference point, toggle a kind, page through the help, open the
# statistics, quit with Esc and J, and find the changes in Sternkat.dat on the next start.
# Usage: browser_test.sh <sternkat> <data folder>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
data=$(cd "$E2E_DATA" && pwd)
dir=$(new_folder)
cp "$data/Sternkat.dat" "$dir/"

# row_starts N TEXT: screen row N begins with TEXT.
row_starts() { [[ "$(screen_row "$1")" == "$2"* ]]; }
# row_ends N TEXT: screen row N, without trailing blanks, ends with TEXT.
row_ends() {
  local row
  row=$(screen_row "$1" | sed 's/ *$//')
  [[ "$row" == *"$2" ]]
}
lacks() { ! screen_has "$1"; }
# history_has TEXT: TEXT is on the screen or in the lines scrolled off above it.
history_has() { tmux_cmd capture-pane -p -S -50 -t "$E2E_SESSION" | grep -qF -- "$1"; }
# cpu_ticks PID: user and system time of a process in clock ticks (Linux /proc).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# idle_uses_no_cpu: the program waiting for a key spends at most 2 ticks in a second.
idle_uses_no_cpu() {
  local pid before after
  pid=$(pgrep -P "$(tmux_cmd display -p -t "$E2E_SESSION" '#{pane_pid}')" | head -1)
  [ -n "$pid" ] && [ -r "/proc/$pid/stat" ] || return 0
  before=$(cpu_ticks "$pid")
  sleep 1
  after=$(cpu_ticks "$pid")
  [ $((after - before)) -le 2 ]
}
type_number() {
  type_text "$1"
  send_key Enter
}

# 1. The intro is swept in line by line; a key cuts it short and is the first command.
start_sternkat "$dir" tmux-256color
wait_for_text "S  T  E  R  N  K  A  T" 15
send_key Down
wait_for_text "Entfernung"
check "the key cut the intro short" lacks "Dies ist Version"
check "the key moved to the first object" row_starts 12 "1   PS 1200    -340    880     7   12  Aldebrin"
check "the head stands above it" row_starts 11 "0   MH 0"
check "the legend shows the reference point" row_starts 23 "X :         0 1:(PS)Planetensystem"
check "waiting for a key uses no CPU" idle_uses_no_cpu

# 2. Insert a planetary system behind the current object.
send_key IC
check "the insert menu" screen_has "neues Objekt einfuegen"
check "the kinds to choose" row_starts 25 "1:Sternensystem  3:Super_Nova"
send_key 0
check "the position prompt" row_starts 23 "Planetensystem      X : __________"
type_number 777
send_key -
type_number 55
type_number 321
check "the summary of the position" row_starts 23 "Planetensystem  X:777  Y:-55  Z:321"
type_number 4
type_number 9
type_text "Testwelt"
send_key Enter
check "the new system is current behind the old one" \
  row_starts 12 "2   PS 777     -55     321     4   9   Testwelt"
check "the old one stands above" row_starts 11 "1   PS 1200"
check "the legend is back" row_starts 24 "Y :         0 2:(OP)"

# 3. A black hole at Aldebrin's position meets the duplicate dialog.
send_key IC
send_key 2
type_number 1200
send_key -
type_number 340
type_number 880
check "the dialog" screen_has "Es gibt bereits ein Objekt"
check "it shows the position" screen_has "1200/-340/880"
check "it shows the system's name" screen_has "Aldebrin"
check "it shows the planets" screen_has "7 Planeten"
check "it shows the moons" screen_has "12 Monde"
check "it offers to overwrite" screen_has "U : Ueberschreiben"
send_key PPage
check "PgUp is no answer" screen_has "I : Ignorieren"
send_key a
check "cancelled: the dialog is gone" lacks "Es gibt bereits ein Objekt"
check "cancelled: the current object is unchanged" row_starts 12 "2   PS 777"
check "cancelled: Aldebrin is still a planetary system" row_starts 11 "1   PS 1200"

# 4. Delete the object behind the new one.
send_key Down
check "on Kessarin" row_starts 12 "3   PS -2500   120     410     3   1   Kessarin"
send_key DC
check "the delete question" row_starts 23 "Objekt wirklich loeschen? (J/N)"
send_key x
check "other keys are ignored" screen_has "Objekt wirklich loeschen? (J/N)"
send_key j
check "Kessarin is gone" lacks "Kessarin"
check "its successor is current and renumbered" row_starts 12 "3   PS 640     15      -1290   11  27  Nordwacht"

# 5. F2 makes Nordwacht the reference point; the distances follow.
check "Aldebrin's distance from 0/0/0" row_ends 10 "1526.43"
send_key F2
check "the reference X in the legend" row_starts 23 "X :       640 1:"
check "the reference Z in the legend" row_starts 25 "Z :     -1290 3:"
check "the reference's own distance" row_ends 12 "0.00"
check "Aldebrin's distance from Nordwacht" row_ends 10 "2269.04"

# 6. 1 hides the planetary systems and shows it in the legend; 1 again shows them.
send_key 1
check "the legend marks the kind hidden" row_starts 23 "X :       640 1:----Planetensystem"
check "the hidden current object stays" row_starts 12 "3   PS 640"
check "below it the first star system" row_starts 13 "9   OP 450"
check "above it the head" row_starts 11 "0   MH"
send_key 1
check "the systems are back" row_starts 13 "4   PS 3300"
check "the legend shows the kind again" row_starts 23 "X :       640 1:(PS)"

# 7. The help: pages turn with the cursor keys, Esc goes back without the quit box.
send_key F1
check "help page 1" screen_has "Seite 1 von 7"
send_key Right
check "help page 2" screen_has "Seite 2 von 7"
send_key Right
check "help page 3" screen_has "Seite 3 von 7"
send_key Left
check "back to page 2" screen_has "Seite 2 von 7"
send_key Escape
check "back in the browser" row_starts 1 "Nr  Kg x"
check "no quit question after the help" lacks "beenden?"
check "the current object is kept" row_starts 12 "3   PS 640"

# 8. The statistics box, closed with a key.
send_key A
check "the statistics" screen_has "Zaehlung der Systeme"
check "the planetary systems counted" screen_has "* (PS) Planetensystem"
send_key Space
check "the statistics are closed" lacks "Zaehlung der Systeme"

# 9. Esc and J end the program.
send_key Escape
check "the quit question" screen_has "beenden?"
send_key j
code=$(wait_for_exit) || exit 1
check "exit code 0" [ "$code" = 0 ]
check "Bye bye" history_has "Bye bye!"

# 10. The next start finds the changes in the data file.
check "the data file holds the new system" grep -q "Testwelt" "$dir/Sternkat.dat"
check "the deleted system is not in the data file" bash -c "! grep -q Kessarin '$dir/Sternkat.dat'"
check "one record added and one removed" [ "$(file_size "$dir/Sternkat.dat")" = "$(file_size "$data/Sternkat.dat")" ]
start_sternkat "$dir" tmux-256color
wait_for_text "S  T  E  R  N  K  A  T" 15
send_key Down
wait_for_text "Entfernung"
check "after restart: Aldebrin first" row_starts 12 "1   PS 1200    -340    880     7   12  Aldebrin"
check "after restart: the new system second" row_starts 13 "2   PS 777     -55     321     4   9   Testwelt"
check "after restart: Nordwacht third" row_starts 14 "3   PS 640     15      -1290"
check "after restart: no Kessarin" lacks "Kessarin"
check "after restart: the reference point starts at 0/0/0" row_starts 23 "X :         0 1:(PS)"
send_key Escape
send_key J
code=$(wait_for_exit) || exit 1
check "second run: exit code 0" [ "$code" = 0 ]

e2e_finish
