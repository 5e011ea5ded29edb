#!/usr/bin/env bash
# The text map in a real terminal emulator: xterm, which shows no sixels unless started as
# a VT340, under a virtual X server, at 80x25 and at 120x40. Keys and clicks are the X
# server's own input events (xdotool), so xterm turns them into what it sends, as for a
# player. xterm's screen is read back with its print-immediate action, which writes the
# characters it shows into a file: what the emulator holds, with no pixels to interpret and
# no second parser of our output in between.
# Usage: xterm_map_test.sh <sternkat> <data folder>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
for tool in Xvfb xterm xdotool; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is missing; skipping" >&2
    exit 0
  fi
done
data=$(cd "$E2E_DATA" && pwd)

XVFB_PID=""
XTERM_PID=""
xterm_cleanup() {
  [ -n "$XTERM_PID" ] && kill "$XTERM_PID" 2> /dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null
  e2e_cleanup
}
trap xterm_cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3> "$E2E_TMP/display" 2> /dev/null &
XVFB_PID=$!
tries=100
while [ "$tries" -gt 0 ] && [ ! -s "$E2E_TMP/display" ]; do
  sleep 0.05
  tries=$((tries - 1))
done
[ -s "$E2E_TMP/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$E2E_TMP/display")"
mkdir -p "$E2E_TMP/dump"

# wait_for_text TEXT [SECONDS]: as in lib.sh, but bounded by the clock, since reading
# xterm's screen back takes a round trip through the X server of its own.
wait_for_text() {
  local text=$1 limit=${2:-10}
  local end=$((SECONDS + limit))
  while [ "$SECONDS" -le "$end" ]; do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "\"$text\" did not appear within ${limit}s"
}

WINDOW=""
EXITFILE=""
# start_xterm COLUMNS ROWS FOLDER: Sternkat on the sample catalogue in a new xterm.
start_xterm() {
  local launcher="$E2E_TMP/xterm-launch.sh"
  EXITFILE="$3/.exitcode"
  {
    echo "cd $(printf %q "$3") || exit 99"
    echo "unset COLORTERM TMUX STERNKAT_SCRIPT STERNKAT_SCREEN STERNKAT_COLORS STERNKAT_NO_MOUSE STERNKAT_GRAPHICS"
    echo "export LANG=C.UTF-8 LC_ALL=C.UTF-8"
    printf '%q\n' "$E2E_BINARY"
    echo "echo \$? > $(printf %q "$EXITFILE")"
    echo "sleep 600"
  } > "$launcher"
  xterm -u8 -b 0 -geometry "$1x$2+0+0" \
    -xrm "XTerm*printFileImmediate: $E2E_TMP/dump/screen" \
    -xrm 'XTerm*printModeImmediate: 0' \
    -xrm 'XTerm*VT100.translations: #override Ctrl<Key>F12: print-immediate()' \
    -e sh "$launcher" 2> /dev/null &
  XTERM_PID=$!
  local tries=100
  WINDOW=""
  while [ "$tries" -gt 0 ] && [ -z "$WINDOW" ]; do
    sleep 0.1
    WINDOW=$(xdotool search --pid "$XTERM_PID" 2> /dev/null | head -1)
    tries=$((tries - 1))
  done
  [ -n "$WINDOW" ] || fail "xterm did not open a window"
  focus_xterm
}

# focus_xterm: gives xterm the keyboard (X input goes to the focused window), and waits,
# within bounds, until the X server says it has it: a window found before it is mapped
# cannot take the focus yet.
focus_xterm() {
  local tries=50
  while [ "$tries" -gt 0 ]; do
    timeout 2 xdotool windowfocus --sync "$WINDOW" 2> /dev/null
    [ "$(timeout 2 xdotool getwindowfocus 2> /dev/null)" = "$WINDOW" ] && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  fail "xterm did not get the keyboard focus"
}

stop_xterm() {
  kill "$XTERM_PID" 2> /dev/null
  wait "$XTERM_PID" 2> /dev/null
  XTERM_PID=""
}

# screen_text (for the helpers of lib.sh): what xterm shows, row by row.
screen_text() {
  rm -f "$E2E_TMP/dump/"*
  [ "$(timeout 2 xdotool getwindowfocus 2> /dev/null)" = "$WINDOW" ] || focus_xterm
  timeout 5 xdotool key --clearmodifiers ctrl+F12 2> /dev/null
  local tries=40 file
  while [ "$tries" -gt 0 ]; do
    file=$(ls "$E2E_TMP/dump/" 2> /dev/null | head -1)
    if [ -n "$file" ] && [ -s "$E2E_TMP/dump/$file" ]; then
      sleep 0.05
      cat "$E2E_TMP/dump/$file"
      return
    fi
    sleep 0.05
    tries=$((tries - 1))
  done
}
screen_colours() { screen_text; }
program_ended() { [ -s "$EXITFILE" ]; }

# eventually TEXT: true once TEXT is on the screen (at most 5 s: a loaded machine is slow).
eventually() {
  local tries=50
  until screen_has "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# key KEY: an X key press (xdotool's names: Right, F4, space, Escape, 0), then the screen
# settles.
key() {
  [ "$(timeout 2 xdotool getwindowfocus 2> /dev/null)" = "$WINDOW" ] || focus_xterm
  timeout 5 xdotool key --clearmodifiers "$1" 2> /dev/null
  sleep 0.3
  wait_for_stable
}

# right_click COLUMN ROW: the right button on the middle of that cell (1-based).
right_click() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
  local x=$(((2 * $1 - 1) * WIDTH / (2 * COLUMNS)))
  local y=$(((2 * $2 - 1) * HEIGHT / (2 * ROWS)))
  timeout 5 xdotool mousemove --window "$WINDOW" "$x" "$y" click 3 2> /dev/null
  sleep 0.3
  wait_for_stable
}

# cell_of GLYPH: "column row" (1-based) of the first GLYPH inside the map's frame.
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

for size in 80x25 120x40; do
  COLUMNS=${size%x*}
  ROWS=${size#*x}
  dir=$(new_folder)
  cp "$data/Sternkat.dat" "$dir/"
  start_xterm "$COLUMNS" "$ROWS" "$dir"
  wait_for_text "S  T  E  R  N  K  A  T" 15
  key space
  wait_for_text "Entfernung"
  key F4
  wait_for_text "(F)reie Maus" 10
  wait_for_stable
  check "$size: xterm shows the text map, not half blocks" screen_lacks "▀"
  check "$size: the frame in box-drawing characters" screen_has "┌"
  for text in "1 = PS" "X : 0" "Z : 0" "(S)peichern" "(D)ateiname: noname.pcx"; do
    check "$size: the panel shows \"$text\"" screen_has "$text"
  done
  check "$size: the legend's black hole is its map glyph" grep -q "6 = BH *△" <(screen_text)
  # The frame is square in the picture; in xterm's own cells (their size from the window's)
  # it is square too, within a cell.
  eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
  check "$size: the frame is square on the screen, as in the picture" \
    /usr/bin/python3 -c '
import sys
cw, ch = int(sys.argv[1]) / int(sys.argv[3]), int(sys.argv[2]) / int(sys.argv[4])
rows = sys.stdin.read().split("\n")
top = next(i for i, r in enumerate(rows) if "┌" in r)
bottom = next(i for i, r in enumerate(rows) if "└" in r)
width = rows[top].index("┐") - rows[top].index("┌")
print("frame %d x %d cells of %.1f x %.1f pixels" % (width, bottom - top, cw, ch), file=sys.stderr)
sys.exit(0 if abs(width * cw - (bottom - top) * ch) <= max(cw, ch) + 1 else 1)
' "$WIDTH" "$HEIGHT" "$COLUMNS" "$ROWS" < <(screen_text)
  key Right
  check "$size: Right moves the centre to X 100" eventually "X : 100"
  key 0
  check "$size: a planetary system's name after 0" eventually "Aldebrin"
  cell=$(cell_of "×")
  if [ -z "$cell" ]; then
    miss "$size: the unknown mass is not on the map"
  else
    right_click $cell
    check "$size: a right click on the unknown mass's cell snaps the centre to it" \
      eventually "X : 500"
    check "$size: the unknown mass is under the centre cross" screen_has "─×─"
  fi
  key Escape
  wait_for_text "Entfernung"
  key Escape
  wait_for_text "beenden?"
  key j
  tries=100
  while [ "$tries" -gt 0 ] && ! program_ended; do
    sleep 0.05
    tries=$((tries - 1))
  done
  check "$size: the run ends with code 0" [ "$(cat "$EXITFILE" 2> /dev/null)" = 0 ]
  stop_xterm
done
e2e_finish
