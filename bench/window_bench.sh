#!/usr/bin/env bash
# The real window under Xvfb against titlora-render, in one run, printed as
# ratios beside their goals:
#   - Render of a 3840 x 1000 strip, every style on, 150 pt: from the start
#     timer's tick to the last row on the screen, against titlora-render
#     writing the same picture (start-up and PNG included);
#   - the same for the classic title (no style);
#   - Live Preview on a 1280-wide strip: from the keystroke that changes the
#     title to the finished picture, less the typing pause, against the
#     pass's own time (the goal: at most 20 ms more).
# The window logs its times to TITLORA_RENDER_LOG (app/render_log.h). Each
# figure is the median of several runs.
# Usage: window_bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool; do command -v $tool >/dev/null || { echo "window_bench: needs $tool" >&2; exit 0; }; done
. "$here/../scripts/xvfb.sh"
work=$(mktemp -d)
app_pid=
xvfb_pid=
trap 'kill ${app_pid:-} ${xvfb_pid:-} 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/titlora" "$work/titlora"
cd "$work"
start_xvfb 3900x2400 >/dev/null
unset QT_QPA_PLATFORM
runs=${WINDOW_BENCH_RUNS:-7}

styles='[Style Params]
Smooth=1
Stroke 1 Width=3
Stroke 1 Colr Value=0x102A4A
Stroke 2 Width=2
Outer Glow Size=14
Inner Glow Size=5
Shadow Blur=8
Shadow Opacity=60
Inner Shadow Size=6
Satin Size=10
Bevel Style=1
Bevel Size=6
Inside Gradient=1
Gradient Overlay=1
Gradient Overlay Opacity=40'

# settings TEXT: writes titlora.ini for a window whose output strip is
# 3840 x 1000 (or, with LIVE=1, 1280 wide), with the styles when STYLED=1.
settings() {
  {
    printf '[Window]\nX=0\nY=0\n'
    if [ "${LIVE:-0}" = 1 ]; then printf 'Size X=1280\nSize Y=900\nLive Preview=1\n'; else printf 'Size X=3840\nSize Y=2169\n'; fi
    printf '[Fill Params]\nShadowing=1\n[Font Params]\nText=%s\nSize=150\nBold=1\n' "$1"
    if [ "${STYLED:-0}" = 1 ]; then printf '%s\n' "$styles"; fi
  } >titlora.ini
}

shown_lines() { if [ -f log ]; then grep -c '^shown' log || true; else echo 0; fi; }

# Starts the window on the settings, runs "$@" once it shows (xdotool
# arguments), waits for the log's "shown" line number $want, and ends it.
window_run() {
  local want=$1
  shift
  rm -f log
  TITLORA_RENDER_LOG=$work/log ./titlora 2>/dev/null &
  app_pid=$!
  local win
  win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Titlora$' | head -n 1)
  # Ready once the start-up's own passes (Live Preview's) are shown.
  for _ in $(seq 300); do [ "$(shown_lines)" -ge "${READY:-0}" ] && break; sleep 0.02; done
  xdotool windowfocus --sync "$win"
  xdotool "$@"
  for _ in $(seq 600); do [ "$(shown_lines)" -ge "$want" ] && break; sleep 0.02; done
  kill $app_pid 2>/dev/null || true
  wait $app_pid 2>/dev/null || true
  app_pid=
}

# Microseconds between the last "$1" line and the last "shown" line.
span_us() { awk -v from="$1" '$1 == from { a = $2 } $1 == "shown" { b = $2 } END { print b - a }' log; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The window's Render against titlora-render of the same settings.
render_ratio() {
  local what=$1 goal=$2 window_ms=() headless_ms=() strip swatch start
  for ((i = 0; i < runs; i++)); do
    window_run 1 key alt+r
    window_ms+=("$(awk -v us="$(span_us tick)" 'BEGIN { printf "%.3f", us / 1000 }')")
  done
  strip=$(awk '$1 == "pass" { print $4 }' log | tail -n 1)
  swatch=$(awk '$1 == "pass" { print $5 }' log | tail -n 1)
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    "$build/titlora-render" --settings titlora.ini --strip "$strip" --swatch "$swatch" --no-sync -o headless.png
    headless_ms+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", (b - a) * 1000 }')")
  done
  # The medians, and the best of each (the machine's load shows in the
  # difference).
  awk -v what="$what ($strip)" -v a="$(printf '%s\n' "${window_ms[@]}" | median)" \
    -v b="$(printf '%s\n' "${headless_ms[@]}" | median)" -v a1="$(printf '%s\n' "${window_ms[@]}" | sort -g | head -n 1)" \
    -v b1="$(printf '%s\n' "${headless_ms[@]}" | sort -g | head -n 1)" -v goal="$goal" 'BEGIN {
    r = a / b
    printf "%-62s %6.2f  goal <= %-5.2f %s  (%.0f / %.0f ms; best %.0f / %.0f ms, %.2f)\n", what, r, goal,
      r <= goal ? "met" : "NOT MET", a, b, a1, b1, a1 / b1 }'
}

echo "Measuring the window under Xvfb (load average $(cut -d' ' -f1-3 /proc/loadavg))..." >&2
STYLED=1 settings Titlora
render_ratio "window's styled Render, tick to last row / titlora-render" 1.2
STYLED=0 settings Titlora
render_ratio "window's classic Render, tick to last row / titlora-render" 1.1

# Live Preview: one keystroke after the start-up's picture; the typing
# pause is the window's own (150 ms).
pause_ms=150
over=()
pass=()
for ((i = 0; i < runs; i++)); do
  LIVE=1 STYLED=1 settings Titl
  READY=1 window_run 2 key alt+t key End type o
  key=$(awk '$1 == "key" { print $2 }' log | tail -n 1)
  start=$(awk '$1 == "pass" { print $2 }' log | tail -n 1)
  shown=$(awk '$1 == "shown" { print $2 }' log | tail -n 1)
  pass+=("$(awk -v a="$start" -v b="$shown" 'BEGIN { printf "%.3f", (b - a) / 1000 }')")
  over+=("$(awk -v k="$key" -v b="$shown" -v a="$start" -v p=$pause_ms 'BEGIN { printf "%.3f", (b - k) / 1000 - p - (b - a) / 1000 }')")
done
awk -v o="$(printf '%s\n' "${over[@]}" | median)" -v p="$(printf '%s\n' "${pass[@]}" | median)" 'BEGIN {
  printf "%-62s %6.1f  goal <= %-5.0f %s  (pass %.0f ms)\n", "Live Preview, 1280 wide: keystroke to picture - pause - pass (ms)", o, 20,
    o <= 20 ? "met" : "NOT MET", p }'
