#!/usr/bin/env bash
# The star map end to end: F4 on the sample catalogue in a real terminal (tmux), the centre
# moved with Right and Up, the view widened with "+", the picture saved with S, and Esc back
# to the browser, which is as it was. The saved noname.pcx is the same file that a scripted
# run of the same keys writes on the headless host, and an independent reader (Python's
# imaging library) finds frame, cross and the sample objects where the projection puts them.
# Usage: map_test.sh <sternkat> <data folder>
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
data=$(cd "$E2E_DATA" && pwd)
cp "$data/Sternkat.dat" "$E2E_TMP/original.dat"
keys='Space\nF4\nRight\nUp\n+\nS\nEsc\nEsc\nJ\n'

# picture_of_screen: the screen with its colours, which is what changes on the map when
# it is drawn in half blocks (the characters stay the same).
picture_of_screen() { screen_colours; }

# map_key KEY: types KEY on the map and waits for the new picture to be shown and to settle.
# The map throws away keys typed while it draws, so the next key may only follow then.
# Every key typed here changes the panel's numbers; in half blocks that shows, so a picture
# that stays the same means the key was lost. Shown another way (sixels, which tmux may
# keep for itself), the picture cannot be read back: the wait then only lets the map settle.
map_key() {
  local before tries=60
  before=$(picture_of_screen)
  type_key "$1"
  while [ "$tries" -gt 0 ] && [ "$(picture_of_screen)" = "$before" ]; do
    sleep 0.05
    tries=$((tries - 1))
  done
  if [ "$tries" -eq 0 ] && [ "$half_blocks" = yes ]; then
    fail "the map was not drawn anew after the key $1"
  fi
  wait_for_stable picture_of_screen
}

# wait_for_written FILE: waits until FILE exists and its size has stayed the same for
# 0.25 s (at most 10 s).
wait_for_written() {
  local last=-1 now tries=200 same=0
  while [ "$tries" -gt 0 ] && [ "$same" -lt 5 ]; do
    now=$(file_size "$1")
    if [ "$now" -gt 0 ] && [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$now
    sleep 0.05
    tries=$((tries - 1))
  done
  [ "$same" -ge 5 ] || fail "$1 was not written within 10 s"
}

mouse_reporting() { tmux_cmd display -p -t "$E2E_SESSION" '#{mouse_any_flag}'; }
still_running() { ! program_ended; }
# row_starts N TEXT: screen row N begins with TEXT.
row_starts() { [[ "$(screen_row "$1")" == "$2"* ]]; }

# 1. The reference picture: the same keys in a scripted run on the headless host.
ref=$(new_folder)
cp "$data/Sternkat.dat" "$ref/"
scripted_run "$ref" "$keys"
check "headless: the run ends with code 0" [ "$rc" = 0 ]
check "headless: noname.pcx is written" [ -s "$ref/noname.pcx" ]
check "headless: the catalogue is unchanged" cmp -s "$ref/Sternkat.dat" "$E2E_TMP/original.dat"

# 2. The same keys in a real terminal.
dir=$(new_folder)
cp "$data/Sternkat.dat" "$dir/"
# The half blocks, as STERNKAT_GRAPHICS=blocks keeps them (text_map_test.sh has the default).
export STERNKAT_GRAPHICS=blocks
start_sternkat "$dir" tmux-256color
unset STERNKAT_GRAPHICS
wait_for_text "S  T  E  R  N  K  A  T" 15
send_key Space
wait_for_text "Entfernung"
browser_text=$(screen_text)
browser_colours=$(screen_colours)
check "no mouse reporting in the browser" [ "$(mouse_reporting)" = 0 ]

# F4 opens the map, in half blocks as asked: the browser's text gives way to rows of "▀".
half_blocks=no
tmux_cmd send-keys -t "$E2E_SESSION" F4
tries=100
while [ "$tries" -gt 0 ] && screen_has "Entfernung"; do
  sleep 0.05
  tries=$((tries - 1))
done
check "F4: the browser gives way to the map" screen_lacks "Entfernung"
tries=60
while [ "$tries" -gt 0 ] && screen_lacks "▀▀▀▀▀▀▀▀▀▀"; do
  sleep 0.05
  tries=$((tries - 1))
done
if screen_has "▀▀▀▀▀▀▀▀▀▀"; then
  half_blocks=yes
  echo "ok: the map is drawn in half blocks"
else
  echo "note: the map is not drawn in half blocks in this tmux; its redraws cannot be seen" >&2
fi
wait_for_stable picture_of_screen
check "mouse reporting is on while the map is open" [ "$(mouse_reporting)" = 1 ]

# An open map that nobody touches sends nothing and sleeps: in 5 s at most 1 KB reaches
# the terminal and the program uses at most 2 ticks of the processor (user and system).
program_pid() {
  local shell child
  shell=$(tmux_cmd display -p -t "$E2E_SESSION" '#{pane_pid}')
  for child in /proc/[0-9]*; do
    [ "$(awk '{print $4}' "$child/stat" 2>/dev/null)" = "$shell" ] && basename "$child" && return
  done
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
pid=$(program_pid)
if [ -n "$pid" ] && [ -r "/proc/$pid/stat" ]; then
  tmux_cmd pipe-pane -t "$E2E_SESSION" -o "cat > $(printf %q "$E2E_TMP/idle.out")"
  sleep 0.2
  ticks_before=$(cpu_ticks "$pid")
  sleep 5
  ticks_after=$(cpu_ticks "$pid")
  tmux_cmd pipe-pane -t "$E2E_SESSION"
  idle_bytes=$(file_size "$E2E_TMP/idle.out")
  idle_ticks=$((ticks_after - ticks_before))
  echo "idle map: $idle_bytes bytes and $idle_ticks ticks in 5 s"
  check "idle map: at most 1 KB of output in 5 s" [ "$idle_bytes" -le 1024 ]
  check "idle map: at most 2 ticks of processor time in 5 s" [ "$idle_ticks" -le 2 ]
else
  fail "the program's process was not found"
fi

# A pan sends the cells that changed, not the whole picture (80x25 half blocks are about
# 10 KB): the moved symbols and the panel's figures.
tmux_cmd pipe-pane -t "$E2E_SESSION" -o "cat > $(printf %q "$E2E_TMP/pan.out")"
map_key Right
tmux_cmd pipe-pane -t "$E2E_SESSION"
pan_bytes=$(file_size "$E2E_TMP/pan.out")
echo "a pan on the map: $pan_bytes bytes"
if [ "$half_blocks" = yes ]; then
  check "Right: the frame sends between 1 byte and 4 KB" [ "$pan_bytes" -gt 0 -a "$pan_bytes" -le 4096 ]
fi
map_key Up
map_key +
# S redraws the same picture, so the file is what shows that it was done; by the time its
# size has stayed the same for a while the map waits for the next key again.
tmux_cmd send-keys -t "$E2E_SESSION" -l S
wait_for_written "$dir/noname.pcx"
check "S: the file in the terminal run is the headless run's, byte for byte" \
  cmp "$dir/noname.pcx" "$ref/noname.pcx"

send_key Escape
wait_for_text "Entfernung"
check "Esc: the browser's text is back as it was, rows 1 to 25" \
  [ "$(screen_text)" = "$browser_text" ]
check "Esc: the browser's colours are back as they were" \
  [ "$(screen_colours)" = "$browser_colours" ]
check "Esc: mouse reporting is off again" [ "$(mouse_reporting)" = 0 ]
check "the program still runs" still_running
send_key Down
check "the browser still takes keys" row_starts 12 "1   PS 1200    -340    880     7   12  Aldebrin"
send_key Escape
wait_for_text "beenden?"
send_key J
code=$(wait_for_exit) || exit 1
check "the terminal run ends with code 0" [ "$code" = 0 ]
check "the catalogue is unchanged" cmp -s "$dir/Sternkat.dat" "$E2E_TMP/original.dat"

# The README's line for seeing a terminal's answer, typed into a shell in a window of its
# own: tmux answers the device-attributes query, and the answer shows as "^[[?…c". A reader
# that the terminal stops (a process group of its own, as timeout makes) shows nothing.
readme="$(dirname "$0")/../../README.md"
answer_line=$(grep -m1 "^    stty -echo -icanon.*cat -v" "$readme" | sed 's/^    //')
check "README: the line that shows a terminal's answer is there" [ -n "$answer_line" ]
printf '%s\nsleep 30\n' "$answer_line" > "$E2E_TMP/answer.sh"
tmux_cmd new-window -d -t "$E2E_SESSION" -n answer "bash --norc $(printf %q "$E2E_TMP/answer.sh")"
tries=60
while [ "$tries" -gt 0 ] && ! tmux_cmd capture-pane -p -t "$E2E_SESSION:answer" | grep -q '\^\[\[?[0-9;]*c'; do
  sleep 0.1
  tries=$((tries - 1))
done
check "README: the line shows the terminal's answer to the device-attributes query" \
  [ "$tries" -gt 0 ]
tmux_cmd kill-window -t "$E2E_SESSION:answer"

# 3. The picture, read by an independent decoder.
if ! /usr/bin/python3 -c 'import PIL' > /dev/null 2>&1; then
  echo "python3 with PIL is missing; skipping the decoding of the picture" >&2
  e2e_finish
fi
cat > "$E2E_TMP/picture.py" << 'EOF'
# Checks the star map saved after Right, Up and "+" on the sample catalogue, from the
# reference point 0/0/0: the centre is at X 100, Z 100, the half-widths are 1600.
import sys
from PIL import Image

failures = 0


def expect(what, ok):
    global failures
    if ok:
        print("ok: picture: " + what)
    else:
        print("FAIL: picture: " + what, file=sys.stderr)
        failures += 1


im = Image.open(sys.argv[1])
expect("640x480 pixels", im.size == (640, 480))
expect("16-colour palette picture (mode P)", im.mode == "P")
if im.size != (640, 480) or im.mode != "P":
    sys.exit(1)
palette = im.getpalette()
entry = lambda i: tuple(palette[3 * i:3 * i + 3])
expect("colour 0 is black", entry(0) == (0, 0, 0))
expect("colour 6 is brown 168/84/0", entry(6) == (168, 84, 0))
expect("colour 8 is dark grey 84/84/84", entry(8) == (84, 84, 84))
expect("colour 15 is white 252/252/252", entry(15) == (252, 252, 252))
px = im.load()
expect("only black and the map's colours are used",
       set(im.getdata()) == {0, 7, 9, 10, 12, 14, 15})


def pixels(points, colour):
    return all(px[x, y] == colour for x, y in points)


# The white frame (20,20)-(460,460), with black on either side of each of its lines.
edges = [(x, y) for x in range(20, 461) for y in (20, 460)] + \
        [(x, y) for y in range(20, 461) for x in (20, 460)]
expect("the white frame (20,20)-(460,460)", pixels(edges, 15))
beside = [(x, y) for x in range(21, 460) for y in (19, 21, 459, 461)] + \
         [(x, y) for y in range(21, 460) for x in (19, 21, 459, 461)]
expect("black along both sides of the frame", pixels(beside, 0))

# The light grey cross at the map origin (240,240), nothing else in its square, and black
# beyond the ends of its lines.
cross = {(x, 240) for x in range(230, 251)} | {(240, y) for y in range(230, 251)}
box = [(x, y) for x in range(230, 251) for y in range(230, 251)]
expect("the light grey cross at (240,240)",
       pixels(cross, 7) and pixels([p for p in box if p not in cross], 0)
       and pixels([(229, 240), (251, 240), (240, 229), (240, 251)], 0))

# Where the objects lie: sx = 240 + trunc((X - 100) / 1600 * 220),
# sy = 240 - trunc((Z - 100) / 1600 * 220), truncated toward zero.
# Symbols whose every pixel is fixed are compared over a 13x13 square around the centre.
def exact(name, cx, cy, shape, colour):
    ok = all(px[cx + dx, cy + dy] == (colour if (dx, dy) in shape else 0)
             for dx in range(-6, 7) for dy in range(-6, 7))
    expect("%s at (%d,%d)" % (name, cx, cy), ok)


span = range(-2, 3)
cross_upright = {(d, 0) for d in span} | {(0, d) for d in span}
cross_diagonal = {(d, d) for d in span} | {(d, -d) for d in span}
square = {(dx, dy) for dx in range(-3, 4) for dy in range(-3, 4) if 3 in (abs(dx), abs(dy))}
diamonds = {(dx, dy) for dx in range(-5, 6) for dy in range(-5, 6)
            if abs(dx) + abs(dy) in (2, 5)}
# unknown star -900/200: -1000 -> -137.5 -> -137; 100 -> 13.75 -> 13
exact("the unknown star -900/200", 103, 227, cross_upright, 14)
# unknown mass 500/500: 400 -> 55 on both axes
exact("the unknown mass 500/500", 295, 185, cross_diagonal, 14)
# star system of 2 stars 450/-90: 350 -> 48.125 -> 48; -190 -> -26.125 -> -26
exact("the two-star system 450/-90", 288, 266, {(1, 1), (-1, -1)}, 9)
# gas cloud 1350/-350: 1250 -> 171.875 -> 171; -450 -> -61.875 -> -61
exact("the gas cloud 1350/-350", 411, 301, square, 10)
# gas cloud 0/1500: -100 -> -13.75 -> -13; 1400 -> 192.5 -> 192
exact("the gas cloud 0/1500", 227, 48, square, 10)
# the list head, a mega black hole at 0/0: -13 on both axes
exact("the list head 0/0", 227, 253, diamonds, 12)


# Round symbols: the ends of their circles and what else is fixed, with the centre and
# the edge of the 13x13 square black.
def round_symbol(name, cx, cy, on, colour):
    edge = [(d, e) for d in range(-6, 7) for e in (-6, 6)] + \
           [(e, d) for d in range(-6, 7) for e in (-6, 6)]
    ok = pixels([(cx + dx, cy + dy) for dx, dy in on], colour) and \
        pixels([(cx + dx, cy + dy) for dx, dy in edge + [(0, 0)]], 0)
    expect("%s at (%d,%d)" % (name, cx, cy), ok)


ends = lambda r: [(r, 0), (-r, 0), (0, r), (0, -r)]
# supernova -1200/950: -1300 -> -178.75 -> -178; 850 -> 116.875 -> 116
round_symbol("the supernova -1200/950", 62, 124, ends(4) + ends(1), 10)
# neutron star -600/-600: -700 -> -96.25 -> -96 on both axes
round_symbol("the neutron star -600/-600", 144, 336,
             ends(2) + [(0, d) for d in (3, 4, 5, -3, -4, -5)], 10)
# planetary systems, names off: Aldebrin 1200/880: 1100 -> 151.25; 780 -> 107.25
round_symbol("Aldebrin 1200/880", 391, 133, ends(3), 15)
# Nordwacht 640/-1290: 540 -> 74.25; -1390 -> -191.125 -> -191
round_symbol("Nordwacht 640/-1290", 314, 431, ends(3), 15)
# Tavor Prime 150/300: 50 -> 6.875 -> 6; 200 -> 27.5 -> 27
round_symbol("Tavor Prime 150/300", 246, 213, ends(3), 15)


# Objects just outside the window Z 100 +- 1600 are not drawn where they would fall.
def empty(name, cx, cy, reach):
    ok = all(px[cx + dx, cy + dy] == 0
             for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))
    expect("%s outside the window is not drawn at (%d,%d)" % (name, cx, cy), ok)


# unknown star 1100/-1600: 1000 -> 137.5 -> 137; -1700 -> -233.75 -> -233
empty("the unknown star 1100/-1600", 377, 473, 2)
# Orvanis Tor 420/1750: 320 -> 44; 1650 -> 226.875 -> 226
empty("Orvanis Tor 420/1750", 284, 14, 3)
sys.exit(1 if failures else 0)
EOF
check "the picture decodes to the expected map" \
  /usr/bin/python3 "$E2E_TMP/picture.py" "$dir/noname.pcx"

e2e_finish
