#!/usr/bin/env bash
# Starts the real program four times under Xvfb with the openbox window
# manager (frames, title bars, a close button), closes it each time through
# the window manager as a user's click on the close button does, and checks
# that the window comes back where it was and as large as it was: on screen
# and in titlora.ini.
# Usage: openbox_geometry_test.sh PATH_TO_TITLORA
set -euo pipefail
. "$(dirname "$0")/../../scripts/xvfb.sh"
exe=$1
for tool in openbox wmctrl xdotool xwininfo Xvfb; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
app_pid=
xvfb_pid=
wm_pid=
trap 'kill ${app_pid:-} ${wm_pid:-} ${xvfb_pid:-} 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$exe" "$work/titlora"

start_xvfb 1280x900
unset QT_QPA_PLATFORM
HOME=$work openbox >/dev/null 2>&1 &
wm_pid=$!
# openbox is up once it names itself to the other clients.
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.05; done

stored() { grep -E '^(X|Y|Size X|Size Y)=' "$work/titlora.ini" | paste -sd' '; }
first_place=
first_stored=
for run in 1 2 3 4; do
  "$work/titlora" &
  app_pid=$!
  win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Titlora$' | head -n 1)
  # The place on screen, once the window manager has framed the window
  # (the client then sits inside the frame, below its title bar).
  place=
  for _ in $(seq 200); do
    info=$(xwininfo -id "$win" 2>/dev/null || true)
    if [ "$(sed -n 's/^ *Relative upper-left Y: *//p' <<<"$info")" != "0" ] && grep -q 'IsViewable' <<<"$info"; then
      place=$(sed -n 's/^ *\(Absolute upper-left [XY]\|Width\|Height\): *//p' <<<"$info" | paste -sd' ')
      break
    fi
    sleep 0.05
  done
  [ -n "$place" ] || { echo "run $run: the window manager never framed the window"; exit 1; }
  # The window manager's close, asked again until the program has ended (a
  # window manager still starting up may miss the first request), for up to
  # a minute: a first start on two loaded cores can take a good part of it.
  for _ in $(seq 120); do
    wmctrl -i -c "$win" 2>/dev/null || true
    for _ in $(seq 10); do kill -0 $app_pid 2>/dev/null || break 2; sleep 0.05; done
  done
  if kill -0 $app_pid 2>/dev/null; then echo "run $run: the window did not close"; exit 1; fi
  wait $app_pid
  app_pid=
  [ -f "$work/titlora.ini" ] || { echo "run $run: no settings file written"; exit 1; }
  echo "run $run: on screen $place; stored $(stored)"
  if [ $run -eq 1 ]; then
    first_place=$place
    first_stored=$(stored)
  elif [ "$place" != "$first_place" ] || [ "$(stored)" != "$first_stored" ]; then
    echo "run $run moved the window: first $first_place / $first_stored"
    exit 1
  fi
done
echo "four starts under openbox left the window where it was"
