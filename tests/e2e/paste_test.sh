#!/usr/bin/env bash
# Pasted and quickly typed text in a real terminal (tmux): text that arrives in one burst
# (send-keys -l writes it at once, as a paste without markers or quick typing over SSH
# arrives) and text pasted with the terminal's markers (paste-buffer -p, bracketed paste)
# reach every kind of field whole: whole numbers, the decimal field and a name. A burst of
# cursor keys moves the browser once for every key in it.
# Usage: paste_test.sh <sternkat> <data folder>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
data=$(cd "$E2E_DATA" && pwd)

row_starts() { [[ "$(screen_row "$1")" == "$2"* ]]; }
# burst TEXT: TEXT in one write to the terminal.
burst() {
  tmux_cmd send-keys -t "$E2E_SESSION" -l -- "$1"
  wait_for_stable
}
# paste TEXT: TEXT pasted as the terminal pastes it, between bracketed-paste markers when
# the program asked for them.
paste() {
  tmux_cmd set-buffer -b e2e -- "$1" \; paste-buffer -p -d -b e2e -t "$E2E_SESSION"
  wait_for_stable
}

folder=$(new_folder)
cp "$data/Sternkat.dat" "$folder/"
start_sternkat "$folder" tmux-256color
wait_for_text "S  T  E  R  N  K  A  T" 15
send_key Space
wait_for_text "1   PS 1200    -340    880"

# 1. A burst of three cursor keys moves from the head three objects down: F2 makes the
#    third (Nordwacht) the reference point.
burst $'\e[B\e[B\e[B'
send_key F2
check "a burst of Down keys: three objects on" row_starts 25 "Z :     -1290"

# 2. The reference point's whole-number fields: X in one burst, Y pasted, Enter in it.
send_key x
burst "1200"
send_key Enter
check "X typed in one burst" row_starts 23 "X :      1200"
send_key y
paste $'-340\r'
check "Y pasted with its Enter" row_starts 24 "Y :      -340"
check "no marker reached the screen" screen_lacks "200~"

# 3. The jump calculator: the ship's size (a decimal field) in one burst, a start
#    coordinate pasted.
send_key F3
wait_for_text "Sternkat-Sprungberechnungen"
send_key g
burst "750000,5"
send_key Enter
check "the ship's size typed in one burst" screen_has "Schiffes   :  750000.500"
send_key 3
paste "-880"
send_key Enter
check "the start's Z pasted" row_starts 4 "           (3) Z:    -880"
send_key Escape
wait_for_text "Nr  Kg x       y       z"

# 4. The entry form: a planetary system whose coordinates come in bursts and whose name
#    is pasted.
send_key IC
send_key 0
burst $'777\r'
burst $'55\r'
burst $'321\r'
burst $'4\r'
burst $'9\r'
paste "Neu Tara"
send_key Enter
check "the new system with its pasted name" \
  screen_has "4   PS 777     55      321     4   9   Neu Tara"

send_key Escape
send_key J
code=$(wait_for_exit) || exit 1
check "the run ends with code 0" [ "$code" = 0 ]

e2e_finish
