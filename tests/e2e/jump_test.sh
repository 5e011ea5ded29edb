#!/usr/bin/env bash
# The jump calculator end to end: F3 in the browser plans a trip from the reference point
# to the current object, the calculator's keys change only its own copies, and Esc (with
# or without the "fx" wipe) returns to the browser. Scripted runs on the headless host and
# one run in a real terminal (tmux).
# Usage: jump_test.sh <sternkat> <data folder>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
data=$(cd "$E2E_DATA" && pwd)

work=$(new_folder)
cp "$data/Sternkat.dat" "$work/"
cp "$data/Sternkat.dat" "$E2E_TMP/original.dat"

# 1. F3 on the first object behind the head (1200/-340/880), from the reference point 0/0/0.
scripted_run "$work" 'Space\nDown\nF3\n'
[[ $rc == 250 ]] || miss "calculator waiting for a key: exit code $rc, expected 250"
expect_row "$work" 1 "Sternkat-Sprungberechnungen"
expect_row "$work" 2 "Startpunkt (1) X:       0        Zielpunkt (4) X:    1200      delta X:    1200"
expect_row "$work" 3 "           (2) Y:       0                  (5) Y:    -340            Y:    -340"
expect_row "$work" 4 "           (3) Z:       0                  (6) Z:     880            Z:     880"
expect_row "$work" 6 "Entfernung zwischen Start und Ziel :    1526.434"
expect_row "$work" 10 "(A)nzahl der gewünschten Sprünge   :     5"
expect_row "$work" 12 "Benötigt..........X :     240         und ein...........X :     240"
expect_row "$work" 16 "[ S 240 / -68 / 176 ]                 [ S 240 / -68 / 176 ]"

# 2. The reference point is the start; the calculator's own keys change its copies.
scripted_run "$work" 'Space\nx\ntext:100\nEnter\nDown\nF3\nA\ntext:3\nEnter\n4\ntext:1300\nEnter\n'
expect_row "$work" 2 "Startpunkt (1) X:     100        Zielpunkt (4) X:    1300      delta X:    1200"
expect_row "$work" 10 "(A)nzahl der gewünschten Sprünge   :     3"
expect_row "$work" 12 "Benötigt..........X :     400         und ein...........X :     400"
expect_row "$work" 14 "2 Sprünge.........Z :     293         korrektursprung...Z :     294"

# 3. Esc returns to the browser, which still shows the object unchanged; quitting saves the
#    catalogue as it was.
scripted_run "$work" 'Space\nDown\nF3\nA\ntext:3\nEnter\n4\ntext:7\nEnter\nEsc\n'
[[ $rc == 250 ]] || miss "browser waiting after the calculator: exit code $rc"
expect_row "$work" 1 "Nr  Kg x       y       z       Pl  Mn  Name"
grep -q "^1   PS 1200    -340    880     7   12  Aldebrin" "$work/screen.txt" ||
  miss "the browser does not show the first object unchanged after the calculator"
grep -q "Sprungberechnungen" "$work/screen.txt" && miss "the calculator is still on the screen"
scripted_run "$work" 'Space\nDown\nF3\n4\ntext:7\nEnter\nEsc\nEsc\nJ\n'
[[ $rc == 0 ]] || miss "quit after the calculator: exit code $rc"
cmp -s "$work/Sternkat.dat" "$E2E_TMP/original.dat" || miss "the calculator changed the catalogue"

# 4. With "fx" the calculator leaves through the wipe and the browser is back.
scripted_run "$work" 'Space\nDown\nF3\nEsc\n' fx
[[ $rc == 250 ]] || miss "fx: exit code $rc"
expect_row "$work" 1 "Nr  Kg x       y       z       Pl  Mn  Name"

# 5. In a real terminal.
folder=$(new_folder)
cp "$data/Sternkat.dat" "$folder/"
start_sternkat "$folder" tmux-256color
# A key ends the intro's sweeping lines at once.
wait_for_text "S  T  E  R  N  K  A  T"
send_key Space
wait_for_text "1   PS 1200    -340    880"
send_key Down
send_key F3
wait_for_text "Sternkat-Sprungberechnungen"
check "terminal: target is the current object" \
  screen_has "Zielpunkt (4) X:    1200      delta X:    1200"
check "terminal: fuel of the trip" screen_has "Gesamter Treibstoffverbrauch :"
send_key a
type_text 2
send_key Enter
check "terminal: one jump and the correction" screen_has "1 Sprünge.........Z :     440"
send_key Escape
wait_for_text "Nr  Kg x       y       z"
check "terminal: back in the browser" screen_lacks "Sprungberechnungen"
send_key Escape
send_key J
code=$(wait_for_exit) || exit 1
check "terminal run ends with code 0" [ "$code" = 0 ]

e2e_finish
