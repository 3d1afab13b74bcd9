#!/usr/bin/env bash
# Renders every built-in preset on the default title with a colour emoji after
# it, with one titlora-render --jobs run, and tiles the pictures, each named,
# into docs/presets.png.
# Usage: scripts/make_contact_sheet.sh [BUILD_DIR]   (after make build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target titlora-render contact_sheet >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The built-in presets, in their order (--list-presets would add the
# user's, from a presets.ini beside the build's programs).
mapfile -t names < <(sed -n 's/^\[\(.*\)\][[:space:]]*$/\1/p' resources/presets/builtin.ini)
# The default title, and an emoji that keeps its colours inside the strokes.
title="Titlora! 🎉"
tiles=()
for i in "${!names[@]}"; do
  name=${names[$i]}
  out="$work/$i.png"
  # The names are the program's own: JSON needs only their quotes escaped.
  printf '{"output": "%s", "preset": "%s", "text": "%s"}\n' "$out" "${name//\"/\\\"}" "$title"
  tiles+=("$name=$out")
done >"$work/jobs"
"$build/titlora-render" --jobs "$work/jobs" --no-sync >/dev/null
"$build/contact_sheet" docs/presets.png 2 "${tiles[@]}"
echo "docs/presets.png: ${#names[@]} presets"
