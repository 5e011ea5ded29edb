#!/usr/bin/env bash
# The fuzz targets side by side, each SECONDS long, from the corpus kept in fuzz/corpus/:
#
#   tools/fuzz.sh BUILD_DIR SECONDS          run them; what they find beyond the corpus goes to
#                                            BUILD_DIR/found/<target>/, a crash's input to BUILD_DIR/
#   tools/fuzz.sh --merge BUILD_DIR          add to fuzz/corpus/ the finds that reach code the
#                                            corpus does not (libFuzzer's -merge=1)
#
# Each target runs in a scratch folder of its own (fuzz_support.h), so every path is absolute.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ "${1:-}" = --merge ]; then
  build=$(cd "$2" && pwd)
  for target in "$build"/fuzz/*_fuzz; do
    name=$(basename "$target")
    [ -d "$build/found/$name" ] || continue
    before=$(ls "$root/fuzz/corpus/$name" | wc -l)
    "$target" -merge=1 "$root/fuzz/corpus/$name" "$build/found/$name" > "$build/$name.merge.log" 2>&1 ||
      { tail -20 "$build/$name.merge.log"; exit 1; }
    echo "$name: $before -> $(ls "$root/fuzz/corpus/$name" | wc -l) inputs"
  done
  exit 0
fi

build=$(cd "$1" && pwd)
seconds=$2
declare -A pids
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target")
  mkdir -p "$build/found/$name"
  "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/$name-" \
    "$build/found/$name" "$root/fuzz/corpus/$name" > "$build/$name.log" 2>&1 &
  pids[$name]=$!
done
status=0
for name in $(printf '%s\n' "${!pids[@]}" | sort); do
  if wait "${pids[$name]}"; then
    echo "$name: $(grep -o 'number_of_executed_units: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$') runs"
  else
    echo "$name: FAILED" >&2
    tail -50 "$build/$name.log" >&2
    status=1
  fi
done
exit $status
