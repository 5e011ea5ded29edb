#!/usr/bin/env bash
# The text map end to end, read back from the screen as a player reads it: F4 in tmux (which
# answers for neither kitty pictures nor sixels) on the sample catalogue, at 80x25 and in a
# window of 160x50. The panel's texts, the centre after a key, a planetary system's name after
# 0 and a right click on an object's cell that snaps the centre to it; only changed cells
# go out, and nothing while the map is idle.
# Usage: text_map_test.sh <sternkat> <data folder>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
data=$(cd "$E2E_DATA" && pwd)

# cell_of GLYPH: "column row" (1-based) of the first GLYPH inside the map's frame, or nothing.
cell_of() {
  screen_text | /usr/bin/python3 -c '
import sys
glyph = sys.argv[1]
rows = sys.stdin.read().split("\n")
top = next(i for i, r in enumerate(rows) if "┌" in r)
left, right = rows[top].index("┌"), rows[top].index("┐")
for i, r in enumerate(rows[top + 1:], top + 1):
    if "└" in r:
        break
    at = r.find(glyph, left + 1, right)
    if at >= 0:
        print(at + 1, i + 1)
        break
' "$1"
}

# frame_width: the cells from the frame's left to its right edge.
frame_width() {
  screen_text | /usr/bin/python3 -c '
import sys
r = next(r for r in sys.stdin.read().split("\n") if "┌" in r)
print(r.index("┐") - r.index("┌") + 1)'
}

# right_click COLUMN ROW: a press and release of the right button there, as SGR reports.
right_click() {
  local report
  for report in "M" "m"; do
    tmux_cmd send-keys -t "$E2E_SESSION" -l -- $'\e'"[<2;$1;$2$report"
  done
}

# wait_for_lack TEXT: waits until TEXT is gone from the screen (at most 5 s).
wait_for_lack() {
  local tries=100
  while [ "$tries" -gt 0 ] && screen_has "$1"; do
    sleep 0.05
    tries=$((tries - 1))
  done
  screen_lacks "$1"
}

# bytes_for COMMAND...: the bytes the terminal receives while COMMAND runs and the screen
# settles afterwards.
bytes_for() {
  local out="$E2E_TMP/piped.$RANDOM"
  tmux_cmd pipe-pane -t "$E2E_SESSION" -o "cat > $(printf %q "$out")"
  sleep 0.2
  "$@"
  wait_for_stable screen_colours
  tmux_cmd pipe-pane -t "$E2E_SESSION"
  sleep 0.1
  file_size "$out"
}

# The checks made at each window size, starting on the map as F4 opens it.
read_map() {
  local size=$1
  for text in "1 = PS" "AN" "2 = OP" "9 = MH" "0 = Namen AUS" "X : 0" "Y : 0" "Z : 0" \
    "dX : 1500" "dZ : 1500" "(D)ateiname: noname.pcx" "(S)peichern" "Anderer (M)odus" \
    "(F)reie Maus"; do
    check "$size: the panel shows \"$text\"" screen_has "$text"
  done
  check "$size: the frame in box-drawing characters" screen_has "┌"
  check "$size: the legend's gas cloud is its map glyph" grep -q "5 = GS *□" <(screen_text)
  check "$size: the legend's black hole is its map glyph" grep -q "6 = BH *△" <(screen_text)
  check "$size: the centre cross" screen_has "─◇─"
  check "$size: the mouse pointer is a white cell" grep -q $'\e\\[30m\e\\[107m' <(screen_colours)

  local pan
  pan=$(bytes_for send_key Right)
  echo "$size: a pan sends $pan bytes"
  check "$size: Right moves the centre to X 100" screen_has "X : 100"
  check "$size: a pan sends at most 2 KB" [ "$pan" -gt 0 -a "$pan" -le 2048 ]
  send_key Up
  check "$size: Up moves the centre to Z 100" screen_has "Z : 100"

  local idle
  idle=$(bytes_for sleep 2)
  check "$size: an idle map sends nothing ($idle bytes in 2 s)" [ "$idle" -eq 0 ]

  send_key 0
  check "$size: 0 shows the names" screen_has "0 = Namen AN"
  check "$size: a planetary system's name after 0" screen_has "Aldebrin"
  check "$size: its counts after 0" screen_has "7,12"
  send_key 0
  wait_for_lack "Aldebrin" || miss "$size: 0 again hides the names"

  # The unknown mass at 500/500: a right click on its cell makes it the centre.
  local cell
  cell=$(cell_of "×")
  if [ -z "$cell" ]; then
    miss "$size: the unknown mass is not on the map"
  else
    right_click $cell
    wait_for_text "X : 500" 5
    check "$size: the right click snaps the centre to the unknown mass (X)" screen_has "X : 500"
    check "$size: the right click snaps the centre to the unknown mass (Z)" screen_has "Z : 500"
    check "$size: the unknown mass is under the centre cross" screen_has "─×─"
    [ "$size" = 80x25 ] && free_mouse $cell
  fi
}

# panel_value NAME: the number the panel shows after "NAME : ".
panel_value() { screen_text | sed -n "s/.*[│ ]$1 : \(-*[0-9]*\).*/\1/p" | head -1; }
in_range() { [ -n "$1" ] && [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }

# free_mouse COLUMN ROW: with F the pointer's moves (from the cell of the last report) move
# the centre as in the picture, and the pointer's cell is no longer shown.
free_mouse() {
  local column=$1 row=$2
  send_key F
  check "F: the pointer's white cell is gone" grep -vq $'\e\\[30m\e\\[107m' <(screen_colours)
  tmux_cmd send-keys -t "$E2E_SESSION" -l -- $'\e'"[<35;$((column + 3));${row}M"
  wait_for_lack "X : 500" || miss "F: a move to the right does not move the centre"
  # Three cells are 29 or 30 of the picture's pixels, 1500/220 units each: about 200 units.
  check "F: three cells to the right move the centre about 200 east" \
    in_range "$(panel_value X)" 690 710
  tmux_cmd send-keys -t "$E2E_SESSION" -l -- $'\e'"[<35;${column};$((row + 2))M"
  wait_for_text "X : 500" 5
  check "F: back to the left, the centre is back at X 500" screen_has "X : 500"
  # Two rows are 38 or 39 pixels: about 260 units south.
  check "F: two rows down move the centre about 260 south" in_range "$(panel_value Z)" 230 250
  send_key F
}

dir=$(new_folder)
cp "$data/Sternkat.dat" "$dir/"
start_sternkat "$dir" tmux-256color
wait_for_text "S  T  E  R  N  K  A  T" 15
send_key Space
wait_for_text "Entfernung"
browser_text=$(screen_text)

type_key F4
wait_for_text "(F)reie Maus" 10
wait_for_stable screen_colours
check "80x25: the map is the text map, not half blocks" screen_lacks "▀"
# S saves the exact picture whatever the terminal shows: the one --karte draws of this view.
ref=$(new_folder)
cp "$data/Sternkat.dat" "$ref/"
(cd "$ref" && "$E2E_BINARY" --karte noname.pcx > /dev/null) || miss "--karte failed"
type_key S
tries=100
while [ "$tries" -gt 0 ] && ! cmp -s "$dir/noname.pcx" "$ref/noname.pcx"; do
  sleep 0.05
  tries=$((tries - 1))
done
check "S on the text map saves the exact picture, byte for byte the one of --karte" \
  cmp "$dir/noname.pcx" "$ref/noname.pcx"
small=$(frame_width)
read_map 80x25

# A larger window shows the same view at a finer grid: the map is drawn anew at once.
send_key Escape
wait_for_text "Entfernung"
tmux_cmd resize-window -t "$E2E_SESSION" -x 160 -y 50
type_key F4
wait_for_text "(F)reie Maus" 10
wait_for_stable screen_colours
large=$(frame_width)
echo "the frame is $small cells wide at 80x25 and $large at 160x50"
check "160x50: the frame is twice as wide" [ "$large" -ge $((2 * small - 2)) -a "$large" -le $((2 * small + 2)) ]
read_map 160x50
send_key 0
check "160x50: a planetary system's ring between its counts and its name" \
  /usr/bin/python3 -c '
import sys
rows = sys.stdin.read().split("\n")
r = next(i for i, row in enumerate(rows) if "Aldebrin" in row)
sys.exit(0 if "○" in rows[r - 1] and "7,12" in rows[r - 2] else 1)' < <(screen_text)

send_key Escape
wait_for_text "Entfernung"
tmux_cmd resize-window -t "$E2E_SESSION" -x 80 -y 25
sleep 0.3
wait_for_stable
check "Esc: the browser is back as it was" [ "$(screen_text)" = "$browser_text" ]
send_key Escape
wait_for_text "beenden?"
send_key J
code=$(wait_for_exit) || exit 1
check "the run ends with code 0" [ "$code" = 0 ]
e2e_finish
