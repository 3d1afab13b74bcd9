#!/usr/bin/env bash
# The cost of a jobs file's line whatever came before it: N and 5N lines of
# jobs that fail at once (a mask that is missing), timed, and the time a
# line takes in the larger file against the smaller (1.0: linear).
# Usage: bench/jobs_lines.sh BUILD [N]   (N: 100000 by default)
set -euo pipefail
render=$1/titlora-render
n=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() {
  local start end
  start=$(date +%s.%N)
  "$render" --jobs "$1" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
for lines in "$n" $((5 * n)); do
  seq 1 "$lines" | sed 's|.*|{"output": "o/&.png", "mask": "missing.png"}|' >"$work/$lines.jsonl"
done
small=$(seconds "$work/$n.jsonl")
large=$(seconds "$work/$((5 * n)).jsonl")
printf '%d lines: %.2f s; %d lines: %.2f s; time a line, large over small: %.2f\n' \
  "$n" "$small" $((5 * n)) "$large" "$(echo "$large / (5 * $small)" | bc -l)"
