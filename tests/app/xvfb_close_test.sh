#!/usr/bin/env bash
# Starts the real program under Xvfb, lets it show, closes it with Ctrl+X as
# a user would and checks the settings file it wrote beside itself.
# Usage: xvfb_close_test.sh PATH_TO_TITLORA [SCREENSHOT.png]
set -euo pipefail
. "$(dirname "$0")/../../scripts/xvfb.sh"
exe=$1
shot=${2:-}
work=$(mktemp -d)
app_pid=
xvfb_pid=
trap 'kill ${app_pid:-} ${xvfb_pid:-} 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$exe" "$work/titlora"

start_xvfb 1024x768
display=$DISPLAY
unset QT_QPA_PLATFORM

"$work/titlora" &
app_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Titlora$' >/dev/null
# A screenshot, when asked for, a moment after the window shows (its first
# paint); the test itself waits on conditions only.
if [ -n "$shot" ]; then sleep 0.5; import -display "$display" -window root "$shot"; fi
# Focus the window and press Ctrl+X on the keyboard, as a user would; a
# window that was still being replaced when it was found is simply tried
# again.
for _ in $(seq 30); do
  for win in $(xdotool search --onlyvisible --name '^Titlora$' 2>/dev/null); do
    xdotool windowfocus --sync "$win" 2>/dev/null && xdotool key ctrl+x 2>/dev/null
  done
  for _ in $(seq 10); do kill -0 $app_pid 2>/dev/null || break 2; sleep 0.1; done
done
if kill -0 $app_pid 2>/dev/null; then echo "the window did not close on Ctrl+X"; exit 1; fi
wait $app_pid

ini="$work/titlora.ini"
[ -f "$ini" ] || { echo "no settings file written"; exit 1; }
# The window's, the effect's and the font's keys, in order, before the
# styles' section.
grep -qx '\[Style Params\]' "$ini" || { echo "no [Style Params] section written"; cat "$ini"; exit 1; }
keys=$(sed '/^\[Style Params\]$/,$d' "$ini" | grep -E '^[^[;].*=' | cut -d= -f1 | paste -sd'|')
want='State|X|Y|Size X|Size Y|Crop to Title|Live Preview|Background Colr Value|Inside Plain Colr|Inside Colr Value|Inside Bitmap|Inside Bitmap Width|Inside Bitmap Height|Outside Plain Colr|Outside Colr Value|Outside Bitmap|Outside Bitmap Width|Outside Bitmap Height|Max Edge Width|Transition Width|Outside Width|Shadowing|Shadow X|Shadow Y|Shadow Colr Value|Diffusion|Text|Colr|Name|Size|Bold|Italic|Underline|Strikeout'
if [ "$keys" != "$want" ]; then
  echo "settings keys differ:"; echo " got:  $keys"; echo " want: $want"; cat "$ini"; exit 1
fi
grep -qx 'Size X=994' "$ini" || { echo "Size X is not the screen width less 30"; cat "$ini"; exit 1; }
grep -qx 'Text=Titlora!' "$ini" || { echo "the default text was not saved"; cat "$ini"; exit 1; }
echo "closed by Ctrl+X; titlora.ini holds every key in order"
