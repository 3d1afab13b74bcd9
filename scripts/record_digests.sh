#!/usr/bin/env bash
# Records the style pass's byte tests again, after a change meant to alter
# their output: each changed digest in tests/ and its picture in
# tests/render/style_bytes/ are replaced, and a line per picture says what
# changed (pixels, largest difference, their box), for the commit message.
#
#   scripts/record_digests.sh [build folder]     (build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j "${JOBS:-3}" --target render_tests >/dev/null
changes=$(mktemp)
trap 'rm -f "$changes"' EXIT
TITLORA_RECORD_DIGESTS=$changes QT_QPA_PLATFORM=offscreen \
  "$build"/render_tests --gtest_filter='StyleBytes.*' >/dev/null || true
if [[ ! -s $changes ]]; then
  echo "Every digest holds; nothing recorded."
  exit 0
fi
while read -r name old new summary; do
  if [[ $old != "$new" ]]; then
    grep -rl --include='*.cpp' "$old" tests | xargs -r sed -i "s/$old/$new/g"
    echo "$name: $old -> $new: $summary"
  else
    echo "$name: $new kept, its picture recorded again"
  fi
done <"$changes"
# The test again, as it runs in the suite: it must pass now.
cmake --build "$build" -j "${JOBS:-3}" --target render_tests >/dev/null
QT_QPA_PLATFORM=offscreen "$build"/render_tests --gtest_filter='StyleBytes.*' >/dev/null ||
  { echo "The byte tests still fail after recording (is an output different from run to run?)" >&2; exit 1; }
