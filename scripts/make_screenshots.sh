#!/usr/bin/env bash
# Takes the README's pictures of the window: docs/screenshot.png (the window
# after a render) and docs/style_dialog.png (the same with the Style dialog
# open), under Xvfb and the openbox window manager, from a copy of the build
# with a settings file of its own.
# Usage: scripts/make_screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for tool in Xvfb openbox wmctrl xdotool import; do
  command -v $tool >/dev/null || { echo "needs $tool: run make setup" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/titlora" "$build/Titlora.hlp" "$work/"
cp -r "$build/textures" "$work/"
[ -d "$build/presets" ] && cp -r "$build/presets" "$work/"
# A styled title in a window of a tidy size.
cat > "$work/titlora.ini" <<'INI'
[Window]
State=0
X=12
Y=32
Size X=900
Size Y=440
[Fill Params]
Inside Plain Colr=0
Inside Bitmap=Marble.bmp
Outside Colr Value=3355443
Transition Width=4
Outside Width=2
Max Edge Width=13
Shadow X=4
Shadow Y=4
[Font Params]
Text=Titlora
Name=DejaVu Sans
Size=72
Bold=1
[Style Params]
Smooth=1
Stroke 1 Width=3
Stroke 1 Colr Value=1118481
Outer Glow Size=14
Outer Glow Colr Value=16777215
Outer Glow Opacity=60
Shadow Blur=8
Shadow Opacity=70
Bevel Style=1
Bevel Size=5
INI

. scripts/xvfb.sh
start_xvfb 1760x800
pids+=("$xvfb_pid")
unset QT_QPA_PLATFORM
HOME=$work openbox >/dev/null 2>&1 &
pids+=($!)
# openbox is up once it names itself to the other clients.
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.05; done
HOME=$work "$work/titlora" >/dev/null 2>&1 &
pids+=($!)
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Titlora$' | head -n 1)
sleep 1
xdotool windowactivate --sync "$win" key alt+r
sleep 4
# The window with its frame, the desktop behind it a quiet blue.
import -window root "$work/window.png"
convert "$work/window.png" -fill '#56708a' -draw 'color 1759,799 floodfill' -crop 924x476+0+6 +repage \
  docs/screenshot.png
xdotool key ctrl+e
# The dialog places itself beside the window, kept on the screen.
timeout 20 xdotool search --sync --onlyvisible --name '^Style$' >/dev/null
# The bevel's page: the fullest of them, the eighth in the list.
for _ in 1 2 3 4 5 6 7; do xdotool key Down; done
sleep 1
# The black desktop behind the windows made a quiet blue.
import -window root "$work/both.png"
convert "$work/both.png" -fill '#56708a' -draw 'color 0,799 floodfill' -crop 1760x580+0+0 +repage docs/style_dialog.png
echo "wrote docs/screenshot.png and docs/style_dialog.png"
