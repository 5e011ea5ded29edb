#!/usr/bin/env bash
# The star map in real terminal emulators on a virtual X server, read back from screenshots
# as a person sees it: the map's frame, a square of 440x440 picture pixels, must show square
# on the screen; in mlterm (sixels) no light seam may stand beside the picture, which the
# terminal paints where an image covers a cell only in part; in sakura (VTE, whose cell size
# only its text area tells) the text map keeps the picture's proportions; xterm shows sixels;
# kitty, where it is installed, keeps every line of a picture it must show smaller.
# Each terminal that is missing is skipped, and so is everything without Xvfb.
# Usage: x_terminals_test.sh <sternkat> <data folder>
set -u
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
data=$(cd "$2" && pwd)
python=/usr/bin/python3
for tool in Xvfb xdotool xwininfo import; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is missing; skipping"
    exit 0
  fi
done
if ! "$python" -c 'import PIL' 2> /dev/null; then
  echo "python3 with PIL is missing; skipping"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/sternkat-x.XXXXXX")
xvfb_pid="" terminal_pid="" failures=0 ran=0
cleanup() {
  [ -n "$terminal_pid" ] && kill "$terminal_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A display of our own: Xvfb picks a free number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "no virtual X server could start; skipping"
  exit 0
fi
export DISPLAY=":$(head -1 "$work/display")"

# show_map NAME COLUMNS ROWS COMMAND...: runs COMMAND (a terminal that starts Sternkat in a
# copy of the sample catalogue), opens the map with Space and F4 and takes a screenshot of
# the terminal's window to NAME.png. The window's size in pixels goes to NAME.size.
show_map() {
  local name=$1 columns=$2 rows=$3 window="" folder="$work/$1"
  shift 3
  mkdir -p "$folder"
  cp "$data/Sternkat.dat" "$folder/"
  (cd "$folder" && exec "$@") > "$work/$name.log" 2>&1 &
  terminal_pid=$!
  # The terminal's largest window (some make small helper windows too).
  for _ in $(seq 100); do
    window=$(for id in $(xdotool search --onlyvisible --pid "$terminal_pid" 2> /dev/null); do
      xwininfo -id "$id" | awk -v id="$id" '/Width:/ {w = $2} /Height:/ {h = $2} END {print w * h, id}'
    done | sort -n | tail -1 | cut -d' ' -f2)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    fail "$name: no window"
    return 1
  fi
  # Keys typed as a person types them, into the focused window (xterm ignores keys sent
  # to a window directly), each once the screen before it is there.
  xdotool windowfocus "$window" 2> /dev/null
  local size shown=no
  size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
  echo "${size/x/ }" > "$work/$name.size"
  sleep 3  # the credits
  xdotool key space 2> /dev/null
  sleep 2
  xdotool key F4 2> /dev/null
  for _ in $(seq 10); do
    sleep 1
    # The terminal's window is the only one, at the top-left of the screen.
    import -window root -crop "$size+0+0" "$work/$name.png"
    if [ "$(frame "$name" | cut -d' ' -f1)" -gt 200 ]; then
      shown=yes
      break
    fi
  done
  sleep 1  # the rest of the picture
  import -window root -crop "$size+0+0" "$work/$name.png"
  [ "$shown" = yes ] || fail "$name: no map on the screen"
  [ -n "${STERNKAT_X_SHOTS:-}" ] && cp "$work/$name.png" "$STERNKAT_X_SHOTS/"
  kill "$terminal_pid" 2> /dev/null
  wait "$terminal_pid" 2> /dev/null
  terminal_pid=""
  ran=$((ran + 1))
}

# frame NAME: "W H SEAMS" of the screenshot: the map's frame, the largest rectangle of long
# light lines off the window's edges (a line drawn in cells may have gaps of a few pixels between its characters),
# and the number of light columns right of it, within the picture's width, that run the
# frame's height or more: seams beside the picture.
frame() {
  "$python" - "$work/$1.png" << 'EOF'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
w, h = im.size
px = im.load()
def runs(length, at):
    found, start, gap, end = [], None, 0, 0
    for i in range(length + 1):
        if i < length and at(i) > 160:
            if start is None:
                start = i
            gap, end = 0, i
        elif start is not None:
            gap += 1
            if gap > 4 or i == length:
                if end - start >= 200:
                    found.append((start, end))
                start, gap = None, 0
    return found
rows = {y: runs(w, lambda x: px[x, y]) for y in range(h)}
columns = {x: runs(h, lambda y: px[x, y]) for x in range(w)}
def spans(lines, a, b):
    return any(s <= a + 2 and e >= b - 2 for s, e in lines)
best = None
# The window's own border runs along its edges; the map's frame does not.
tops = [(y, s, e) for y, found in rows.items() for s, e in found
        if 3 < y < h - 4 and s > 3 and e < w - 4]
for y1, s, e in tops:
    for y2, s2, e2 in tops:
        if y2 - y1 < 200 or abs(s2 - s) > 2 or abs(e2 - e) > 2:
            continue
        if spans(columns[s], y1, y2) and spans(columns[e], y1, y2):
            if best is None or (e - s) * (y2 - y1) > best[2] * best[3]:
                best = (s, y1, e - s, y2 - y1)
if best is None:
    print("0 0 0")
    sys.exit()
left, top, fw, fh = best
seams = sum(1 for x in range(left + fw + 3, min(w - 4, left + int(1.6 * fw)))
            if any(e - s >= fh for s, e in columns[x]))
print(fw, fh, seams)
EOF
}

# check_square NAME CELL-WIDTH CELL-HEIGHT: the map's frame, 440x440 picture pixels, is
# square on the screen, to 2 % on a pixel picture (cells 0 0) and within a cell each way on
# the text map, whose lines run through the cells' middles; and no seam stands beside it.
check_square() {
  local verdict
  verdict=$(frame "$1" | awk -v cw="$2" -v ch="$3" '{
      if ($1 < 200 || $2 < 200) { print "no frame"; exit }
      r = $1 / $2; t = cw > 0 ? cw / $1 + ch / $2 : 0.02
      printf "%s frame %dx%d, ratio %.3f (within %.3f), %d seam columns\n",
        (r > 1 + t || r < 1 - t || $3 > 0) ? "bad" : "good", $1, $2, r, t, $3
    }')
  echo "$1: $verdict"
  [[ "$verdict" == good* ]] || fail "$1: the map on the screen is not as the picture ($verdict)"
}

# mlterm: cells of 10x19 at 80x25 give a 608x456 sixel picture, 60.8 cells wide.
if command -v mlterm > /dev/null; then
  show_map mlterm 80 25 mlterm -g 80x25 -e env LANG=C.UTF-8 TERM=xterm "$binary" &&
    check_square mlterm 0 0
else
  echo "mlterm is missing; skipped"
fi

# sakura (VTE): no pixels in the window size, no cell size; the text area tells it.
if command -v sakura > /dev/null; then
  show_map sakura 120 40 sakura -c 120 -r 40 -x "env LANG=C.UTF-8 $binary" &&
    check_square sakura $(awk '{ print $1 / 120, $2 / 40 }' "$work/sakura.size")
else
  echo "sakura is missing; skipped"
fi

# xterm as a VT340 shows sixels at the full 640x480.
if command -v xterm > /dev/null; then
  show_map xterm 120 40 xterm -ti vt340 -geometry 120x40 -e env LANG=C.UTF-8 "$binary" &&
    check_square xterm 0 0
else
  echo "xterm is missing; skipped"
fi

# kitty (where it is installed and its OpenGL runs on the virtual server): at 80x25 cells
# of 10x19 pixels the picture shows at 630x475. What kitty shows must be the picture that
# S saves, made smaller so that no line vanishes: each shown pixel takes the most frequent
# colour other than black of the picture pixels it stands for. A terminal that drops rows
# and columns instead agrees on about 99.5 % of the pixels; this asks for 99.9 %, the
# pointer's corner left out.
if command -v kitty > /dev/null; then
  reference="$work/reference"
  mkdir -p "$reference"
  cp "$data/Sternkat.dat" "$reference/"
  printf 'Space\nF4\nS\nEsc\nEsc\nJ\n' > "$reference/keys.txt"
  (cd "$reference" && STERNKAT_SCRIPT=keys.txt "$binary" < /dev/null > /dev/null 2>&1)
  if show_map kitty 80 25 kitty --config NONE -o font_size=12 -o remember_window_size=no \
    -o initial_window_width=800 -o initial_window_height=475 -o window_padding_width=0 \
    env LANG=C.UTF-8 "$binary"; then
    check_square kitty 0 0
    # Another font than DejaVu Sans Mono gives other cells: then there is nothing to compare.
    if [ "$(frame kitty | cut -d' ' -f1)" != 433 ]; then
      echo "kitty: cells other than 10x19; the comparison is skipped"
    else
      agreement=$("$python" - "$reference/noname.pcx" "$work/kitty.png" << 'EOF'
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGB")
shown = Image.open(sys.argv[2]).convert("RGB")
if shown.size[0] < 630 or shown.size[1] < 475:
    print("0 (the window is %dx%d)" % shown.size)
    sys.exit()
palette = sorted(set(picture.getdata()))
def luminance(c):
    return 299 * c[0] + 587 * c[1] + 114 * c[2]
def nearest(c):
    return min(palette, key=lambda p: sum((a - b) ** 2 for a, b in zip(p, c)))
src = picture.load()
scr = shown.load()
same = total = 0
columns = [[x for x in range(640) if x * 630 // 640 == i] for i in range(630)]
rows = [[y for y in range(480) if y * 475 // 480 == j] for j in range(475)]
cache = {}
for j in range(475):
    ys = rows[j]
    for i in range(630):
        if 305 <= i < 340 and 227 <= j < 262:
            continue  # the pointer
        xs = columns[i]
        counts = {}
        for y in ys:
            for x in xs:
                counts[src[x, y]] = counts.get(src[x, y], 0) + 1
        lit = [(n, luminance(c), c) for c, n in counts.items() if c != (0, 0, 0)]
        expected = max(lit)[2] if lit else (0, 0, 0)
        seen = scr[i, j]
        if seen not in cache:
            cache[seen] = nearest(seen)
        same += cache[seen] == expected
        total += 1
print("%.2f" % (100.0 * same / total))
EOF
      )
      echo "kitty: $agreement % of the shown pixels as the picture made smaller"
      awk -v a="${agreement%% *}" 'BEGIN { exit !(a >= 99.9) }' ||
        fail "kitty: only $agreement % of the pixels show the picture made smaller"
    fi
  fi
else
  echo "kitty is missing; skipped"
fi

echo "$ran terminals, $failures failed"
[ "$failures" -eq 0 ]
