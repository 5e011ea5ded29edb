# Helpers for the end-to-end tests: Sternkat runs in a detached tmux session of 80x25 cells
# on a server of its own; keys are typed one at a time as a person types them (the program
# throws away keys typed ahead while it draws), and the screen is read back with its colours.
#
# A test script does:
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$@"                      # the binary and the data folder from the command line
#   dir=$(new_folder)                   # an empty folder for one run
#   start_sternkat "$dir" tmux-256color -k
#   wait_for_text "löschen (J/N)?"
#   send_key j
#   ...
#   code=$(wait_for_exit)
#
# Every helper that waits fails the test with the screen printed when its time runs out.

set -u

E2E_BINARY=""
E2E_DATA=""
E2E_TMP=""
E2E_SOCKET=""
E2E_SESSION="sternkat"
E2E_EXITFILE=""
E2E_FAILURES=0

# e2e_init BINARY [DATA-DIR]: checks the tools, makes the scratch folder, cleans up on exit.
e2e_init() {
  E2E_BINARY=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  E2E_DATA=${2:-}
  if [ ! -x "$E2E_BINARY" ]; then
    echo "no program at $1" >&2
    exit 1
  fi
  if ! command -v tmux > /dev/null; then
    echo "tmux is missing; skipping" >&2
    exit 0
  fi
  E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/sternkat-e2e.XXXXXX")
  E2E_SOCKET="sternkat-e2e-$$-$RANDOM"
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server > /dev/null 2>&1
  [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
}

# new_folder: prints the path of a fresh empty folder.
new_folder() {
  mktemp -d "$E2E_TMP/run.XXXXXX"
}

tmux_cmd() {
  tmux -L "$E2E_SOCKET" "$@"
}

# start_sternkat FOLDER TERM [ARGS...]: starts the program in FOLDER under TERM, in a new
# session (a session left from an earlier run is ended first). The pane stays after the
# program ends, so its last screen can be read; the exit code goes to a file.
start_sternkat() {
  local folder=$1 term=$2
  shift 2
  tmux_cmd kill-server > /dev/null 2>&1
  E2E_EXITFILE="$folder/.exitcode"
  rm -f "$E2E_EXITFILE"
  local launcher="$E2E_TMP/launch.$RANDOM.sh"
  {
    echo "cd $(printf %q "$folder") || exit 99"
    echo "unset COLORTERM STERNKAT_SCRIPT STERNKAT_SCREEN STERNKAT_COLORS STERNKAT_NO_MOUSE ESCDELAY"
    echo "export TERM=$(printf %q "$term") LANG=C.UTF-8 LC_ALL=C.UTF-8"
    # The program marks each wait for input in the pane's title (see keys_taken).
    echo "export STERNKAT_IDLE_MARK=1"
    printf '%q' "$E2E_BINARY"
    for arg in "$@"; do printf ' %q' "$arg"; done
    echo
    echo "echo \$? > $(printf %q "$E2E_EXITFILE")"
  } > "$launcher"
  tmux_cmd -f /dev/null -u start-server \; set -sg escape-time 0 \; \
    set -g remain-on-exit on \; \
    new-session -d -s "$E2E_SESSION" -x 80 -y 25 "sh $(printf %q "$launcher")" ||
    fail "tmux did not start"
}

# screen_text: the 25 rows as text.
screen_text() {
  tmux_cmd capture-pane -p -t "$E2E_SESSION"
}

# final_text: after the end, what the program left in the terminal. tmux's own line about
# the ended pane pushes the top row into the history, so the history is read too.
final_text() {
  tmux_cmd capture-pane -p -S - -t "$E2E_SESSION" | grep -v '^Pane is dead'
}

# final_has TEXT: true when TEXT was left in the terminal after the end.
final_has() {
  final_text | grep -qF -- "$1"
}

final_lacks() {
  ! final_has "$1"
}

# screen_row N: one row (1-based) as text.
screen_row() {
  screen_text | sed -n "${1}p"
}

# screen_colours: the rows with their SGR colour sequences, as tmux keeps them.
screen_colours() {
  tmux_cmd capture-pane -p -e -t "$E2E_SESSION"
}

# alternate_on: 1 while the pane shows the alternate screen, else 0.
alternate_on() {
  tmux_cmd display -p -t "$E2E_SESSION" '#{alternate_on}'
}

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  screen_text >&2 2> /dev/null
  echo "----------------" >&2
  exit 1
}

# check CONDITION-TEXT COMMAND...: runs the command; notes a failure but carries on.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

# e2e_finish: the script's exit status from the checks made.
e2e_finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "$E2E_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# wait_for_text TEXT [SECONDS]: waits until TEXT is on the screen.
wait_for_text() {
  local text=$1 limit=${2:-10}
  local tries=$((limit * 20))
  while [ "$tries" -gt 0 ]; do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
    tries=$((tries - 1))
  done
  fail "\"$text\" did not appear within ${limit}s"
}

# screen_has TEXT: true when TEXT is on the screen now.
screen_has() {
  screen_text | grep -qF -- "$1"
}

# screen_lacks TEXT: true when TEXT is nowhere on the screen now.
screen_lacks() {
  ! screen_has "$1"
}

# wait_for_stable [CAPTURE]: waits until the screen has not changed for 0.2 s (at most
# 5 s), as CAPTURE reads it (screen_text unless given; screen_colours sees colours too).
wait_for_stable() {
  local capture=${1:-screen_text} last now tries=100 same=0
  last=$($capture)
  while [ "$tries" -gt 0 ] && [ "$same" -lt 4 ]; do
    sleep 0.05
    now=$($capture)
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$now
    tries=$((tries - 1))
  done
}

# type_key KEY: types one key (a tmux key name or one character) and waits for nothing.
type_key() {
  case "$1" in
    ?) tmux_cmd send-keys -t "$E2E_SESSION" -l -- "$1" ;;
    *) tmux_cmd send-keys -t "$E2E_SESSION" "$1" ;;
  esac
}

# keys_taken: the keys and mouse events the program had taken when it last began to wait
# for input with none left. With STERNKAT_IDLE_MARK set it puts "sternkat-idle-N" into the
# terminal's title then, after all it drew; tmux takes the title in order with the screen,
# so once N has grown past a key that key is handled and its screen complete. 0 before the
# first such wait.
keys_taken() {
  local title
  title=$(tmux_cmd display -p -t "$E2E_SESSION" '#{pane_title}' 2> /dev/null)
  case $title in
    sternkat-idle-*) echo "${title#sternkat-idle-}" ;;
    *) echo 0 ;;
  esac
}

# send_key KEY: types one key (a tmux key name such as Escape, Enter, F1, Up, or one
# character), then waits until the program has taken it and waits for input again, or has
# ended (at most 20 s). A key that changes nothing costs no more than one that does. Keys
# typed ahead with type_key count as taken before it: send the last of them with send_key.
send_key() {
  local before deadline=$((SECONDS + 20))
  before=$(keys_taken)
  type_key "$1"
  until [ "$(keys_taken)" -gt "$before" ] || program_ended; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the program did not take the key $1 within 20 s"
    sleep 0.02
  done
}

# type_text TEXT: types the characters one after the other.
type_text() {
  local text=$1 i
  for ((i = 0; i < ${#text}; i++)); do send_key "${text:i:1}"; done
}

# program_ended: true once the program has ended.
program_ended() {
  [ -n "$E2E_EXITFILE" ] && [ -s "$E2E_EXITFILE" ]
}

# wait_for_exit [SECONDS]: waits for the program to end and for tmux to have shown all it
# wrote (the pane is dead then), and prints the exit code. Use as
# code=$(wait_for_exit) || exit 1.
wait_for_exit() {
  local limit=${1:-10}
  local tries=$((limit * 20))
  while [ "$tries" -gt 0 ]; do
    if program_ended && [ "$(tmux_cmd display -p -t "$E2E_SESSION" '#{pane_dead}')" = 1 ]; then
      cat "$E2E_EXITFILE"
      return 0
    fi
    sleep 0.05
    tries=$((tries - 1))
  done
  fail "the program did not end within ${limit}s"
}

# miss TEXT: notes a failure and carries on.
miss() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

# scripted_run FOLDER KEYS ARGS...: runs Sternkat in FOLDER on the headless host with KEYS
# (one a line, printf escapes allowed); sets rc, the final screen lands in FOLDER/screen.txt.
scripted_run() {
  local folder=$1 keys=$2
  shift 2
  printf '%b' "$keys" >"$folder/keys.txt"
  rc=0
  (cd "$folder" && STERNKAT_SCRIPT=keys.txt STERNKAT_SCREEN=screen.txt "$E2E_BINARY" "$@" \
    </dev/null >/dev/null 2>"$folder/stderr.txt") || rc=$?
}

# expect_row FOLDER ROW TEXT: row ROW of FOLDER/screen.txt begins with TEXT.
expect_row() {
  local row
  row=$(sed -n "$2p" "$1/screen.txt")
  [[ $row == "$3"* ]] || miss "row $2: expected '$3', got '$row'"
}

# file_size PATH: the size in bytes (-1 when the file is missing).
file_size() {
  if [ -f "$1" ]; then wc -c < "$1" | tr -d ' '; else echo -1; fi
}
