#!/usr/bin/env bash
# titlora-render against the usual tools, side by side in one run: prints
# each ratio beside its goal (lower is faster for titlora-render).
#   - the pass alone against OpenCV's distanceTransform, on one thread and on
#     every core (titlora_opencv_bench);
#   - a 4096 x 2048 mask to .bmp, every core, against the same job done
#     with OpenCV and numpy (opencv_pipeline.py), and the same to .png
#     against the .bmp;
#   - 1000 default titles from one --jobs file against xargs -P$(nproc) of
#     single runs;
#   - one default title, one process, against ImageMagick's convert drawing
#     a comparable title (the text with a rim and a shadow);
#   - the window's full pass against the headless one (titlora_fast_bench);
#   - the real window under Xvfb against titlora-render (window_bench.sh).
# Whole programs are timed by their wall time, the median of several runs.
# Usage: compare.sh BUILD_DIR (make bench-compare installs the tools first)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
render=$build/titlora-render
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The median wall time of running "$@" $runs times, in ms.
median_ms() {
  local runs=$1
  shift
  local times=() start
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    times+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", (b - a) * 1000 }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One row of the table: what, a / b, the goal, and the two times.
row() {
  awk -v what="$1" -v a="$2" -v b="$3" -v goal="$4" -v unit="${5:-ms}" 'BEGIN {
    r = a / b
    printf "%-62s %6.2f  goal <= %-5.2f %s  (%.0f / %.0f %s)\n", what, r, goal, r <= goal ? "met" : "NOT MET", a, b, unit }'
}

effect=(--set "Fill Params/Max Edge Width=33" --set "Fill Params/Outside Width=4"
        --set "Fill Params/Transition Width=12" --set "Fill Params/Diffusion=6")
"$build/titlora_opencv_bench" --write-mask mask.png >/dev/null 2>&1

echo "Measuring (load average $(cut -d' ' -f1-3 /proc/loadavg), $cores cores)..." >&2
bmp=$(median_ms 5 "$render" --mask mask.png "${effect[@]}" --no-sync -o out.bmp)
png=$(median_ms 5 "$render" --mask mask.png "${effect[@]}" --no-sync -o out.png)
cv=$(median_ms 5 "$here/opencv_pipeline.py" mask.png cv.bmp)

# 1000 default titles, the same outputs both ways.
mkdir -p jobs single
for i in $(seq -w 1 1000); do echo "{\"output\": \"jobs/$i.png\"}"; done >jobs.txt
jobs=$(median_ms 3 "$render" --jobs jobs.txt --no-sync)
single_runs() { seq -w 1 1000 | xargs -P"$cores" -I{} "$render" --no-sync -o single/{}.png; }
singles=$(median_ms 3 single_runs)
cmp -s jobs/0001.png single/0001.png || { echo "the jobs' picture differs from the single run's" >&2; exit 1; }

title=$(median_ms 21 "$render" --no-sync -o title.png)
magick=$(median_ms 21 convert -size 159x69 xc:'#C0C0C0' -font Liberation-Sans -pointsize 48 -fill '#808080' \
  -annotate +10+54 'Titlora!' -fill yellow -stroke red -strokewidth 1 -annotate +6+50 'Titlora!' im.png)

passes=$("$build/titlora_opencv_bench" 2>/dev/null | grep 'goal <=')
window=$("$build/titlora_fast_bench" --benchmark_filter='BM_FullPass/mask:0/' 2>/dev/null |
  awk '/full pass \/ headless, title/ { for (i = 1; i <= NF; i++) if ($i ~ /^[(]/) { print $(i - 1); exit } }')

echo
printf '%-62s %6s  %s\n' "work" "ratio" "goal"
row "4096 x 2048 mask to .bmp, every core / OpenCV + numpy" "$bmp" "$cv" 0.15
row "the same to .png / to .bmp" "$png" "$bmp" 1.3
echo "$passes"
row "1000 default titles: --jobs / xargs -P$cores of single runs" "$jobs" "$singles" 0.1
row "one default title, one process / ImageMagick convert" "$title" "$magick" 0.8
[ -n "$window" ] && awk -v r="$window" 'BEGIN {
  printf "%-62s %6.2f  goal <= %-5.2f %s\n", "window'"'"'s full pass / headless, the default title'"'"'s strip", r, 1.1,
    r <= 1.1 ? "met" : "NOT MET" }'
bash "$here/window_bench.sh" "$build" || true
exit 0
