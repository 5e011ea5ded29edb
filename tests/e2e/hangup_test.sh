# Closing the terminal window under an interactive bash and sh, in the browser, the map and
# a field being typed into: the session is saved. SIGTERM while a report comes slowly
# through a pipe or a named FIFO ends the program at once with 143. The checks are in
# hangup_check.py.
# Usage: bash hangup_test.sh <path-to-sternkat> [data-dir]
here=$(dirname "$0")
if ! command -v python3 > /dev/null || ! command -v sh > /dev/null; then
  echo "python3 or sh is missing; skipping" >&2
  exit 0
fi
exec python3 "$here/hangup_check.py" "$1" "${2:-$here/../../data}"
