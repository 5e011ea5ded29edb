#!/usr/bin/env bash
# Whole-process benchmark of the first F4 inside tmux: the time from the key to the map on
# the screen, when the map opens for the first time (the terminal is asked what it can
# show) and when it opens again (nothing is asked). tmux answers the questions meant for
# itself at once; the first map should cost little more than the later ones. Best of five
# runs each, timed from outside by reading the pane until the map is there.
# Usage: first_map_tmux [sternkat] [data folder]
set -euo pipefail
sternkat=$(realpath "${1:-@STERNKAT_BINARY@}")
data=$(realpath "${2:-@STERNKAT_DATA@}")
command -v tmux > /dev/null || { echo "tmux is missing" >&2; exit 1; }
work=$(mktemp -d)
socket="sternkat-bench-$$"
cleanup() {
  tmux -L "$socket" kill-server > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$data/Sternkat.dat" "$work/"

t() { tmux -L "$socket" "$@"; }
now() { date +%s%N; }
pane() { t capture-pane -p -t bench; }
# The map is on the screen: its half blocks, or the panel's text of the text map.
map_shown() { pane | grep -q -e '▀' -e '(S)peichern'; }
browser_shown() { pane | grep -q 'Entfernung'; }
wait_until() {  # wait_until CHECK: polls CHECK, at most 10 s
  local tries=5000
  until "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || { echo "timed out waiting for $1" >&2; pane >&2; exit 1; }
  done
}
# key_to_map: nanoseconds from F4 in the browser to the map on the screen.
key_to_map() {
  local start
  start=$(now)
  t send-keys -t bench F4
  wait_until map_shown
  echo $(($(now) - start))
}

first_best=0 again_best=0
for _ in 1 2 3 4 5; do
  t -f /dev/null start-server \; set -sg escape-time 0 \; \
    new-session -d -s bench -x 80 -y 25 -c "$work" \
    "env -u STERNKAT_GRAPHICS -u STERNKAT_NO_MOUSE LANG=C.UTF-8 TERM=tmux-256color $sternkat"
  wait_until browser_shown
  t send-keys -t bench Space
  sleep 0.3
  first=$(key_to_map)
  sleep 0.3
  t send-keys -t bench Escape
  wait_until browser_shown
  sleep 0.3
  again=$(key_to_map)
  t kill-server
  sleep 0.2
  if [ "$first_best" -eq 0 ] || [ "$first" -lt "$first_best" ]; then first_best=$first; fi
  if [ "$again_best" -eq 0 ] || [ "$again" -lt "$again_best" ]; then again_best=$again; fi
done
awk -v f="$first_best" -v a="$again_best" 'BEGIN {
  printf "F4 inside tmux, key to map on the screen (best of 5, the sample catalogue):\n"
  printf "  first F4 (the terminal asked)  %7.1f ms\n", f / 1e6
  printf "  F4 again (nothing asked)       %7.1f ms   first minus again %6.1f ms\n", a / 1e6, (f - a) / 1e6
}'
