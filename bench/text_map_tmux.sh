#!/usr/bin/env bash
# Whole-process benchmark of the text map in a real terminal (tmux, which answers for no
# pixel protocol): at 80x25 and 200x60, with the sample catalogue and with 100 000 objects
# within +-20 000 of the reference point. Counts the bytes tmux receives for a pan (Right),
# a pointer move by one cell and 5 idle seconds, and times a pan from the key to the new
# centre on the screen (best of five, read from outside, so tmux's own delay is in it).
# Usage: text_map_tmux [sternkat] [data folder]
set -euo pipefail
sternkat=$(realpath "${1:-@STERNKAT_BINARY@}")
data=$(realpath "${2:-@STERNKAT_DATA@}")
command -v tmux > /dev/null || { echo "tmux is missing" >&2; exit 1; }
work=$(mktemp -d)
socket="sternkat-textmap-bench-$$"
cleanup() {
  tmux -L "$socket" kill-server > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/sample" "$work/big"
cp "$data/Sternkat.dat" "$work/sample/"
python3 - "$work/big/Sternkat.dat" << 'PY'
import random, struct, sys
random.seed(11)
with open(sys.argv[1], "wb") as out:
    for i in range(100000):
        kind = random.randrange(9)
        x, y, z = (random.randint(-20000, 20000) for _ in range(3))
        name = ("Sys%d" % i).encode("cp437") if kind == 0 else b""
        counts = random.randint(1, 4) if kind == 1 else random.randrange(15)
        out.write(struct.pack("<iiiBhhB30s", x, y, z, kind, counts, random.randrange(30),
                              len(name), name))
PY

t() { tmux -L "$socket" "$@"; }
now() { date +%s%N; }
pane() { t capture-pane -p -t bench; }
wait_for() {  # wait_for TEXT: polls the pane, at most 20 s
  local tries=20000
  until pane | grep -qF -- "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "timed out waiting for $1" >&2; pane >&2; exit 1; }
  done
}
settle() { sleep 0.5; }
# bytes_of COMMAND...: what tmux receives from the program while COMMAND runs and it settles.
bytes_of() {
  local out="$work/piped"
  rm -f "$out"
  t pipe-pane -t bench -o "cat > $out"
  sleep 0.2
  "$@"
  settle
  t pipe-pane -t bench
  sleep 0.1
  wc -c < "$out" | tr -d ' '
}
pan() {
  t send-keys -t bench Right
  wait_for "X : $1"
}
pointer_move() { t send-keys -t bench -l -- $'\e[<35;31;12M'; }

printf '%-8s %-22s %10s %14s %12s %14s\n' size catalogue "pan B" "pointer B" "idle 5 s B" "pan ms (best)"
for size in 80x25 200x60; do
  for catalogue in sample big; do
    t -f /dev/null start-server \; set -sg escape-time 0 \; \
      new-session -d -s bench -x "${size%x*}" -y "${size#*x}" -c "$work/$catalogue" \
      "env -u STERNKAT_GRAPHICS -u STERNKAT_NO_MOUSE LANG=C.UTF-8 TERM=tmux-256color $sternkat"
    wait_for "Entfernung"
    t send-keys -t bench F4
    wait_for "(F)reie Maus"
    t send-keys -t bench -l -- $'\e[<35;30;12M'  # the pointer onto the map
    settle
    pan_bytes=$(bytes_of pan 100)
    pointer_bytes=$(bytes_of pointer_move)
    idle_bytes=$(bytes_of sleep 5)
    best=0 centre=100
    for _ in 1 2 3 4 5; do
      centre=$((centre + 100))
      start=$(now)
      pan "$centre"
      took=$(($(now) - start))
      if [ "$best" -eq 0 ] || [ "$took" -lt "$best" ]; then best=$took; fi
      settle
    done
    label=$([ "$catalogue" = sample ] && echo "sample" || echo "100000 objects")
    awk -v s="$size" -v c="$label" -v p="$pan_bytes" -v m="$pointer_bytes" -v i="$idle_bytes" \
      -v b="$best" 'BEGIN { printf "%-8s %-22s %10d %14d %12d %14.1f\n", s, c, p, m, i, b / 1e6 }'
    t kill-server
    sleep 0.2
  done
done
