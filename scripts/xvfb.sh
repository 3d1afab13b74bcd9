# Sourced by the tests, benchmarks and scripts that start the real program
# under X: start_xvfb WxH starts a private Xvfb of that size, exports DISPLAY
# and sets xvfb_pid, and returns once a client can connect. A server that
# does not come up (another one starting at the same moment may take its
# display number, or a loaded machine may be slow) is started again, up to
# five times.
start_xvfb() {
  local size=$1 file
  file=$(mktemp)
  for _ in 1 2 3 4 5; do
    : >"$file"
    # Xvfb picks a free display number itself and writes it to fd 3.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
      [ -s "$file" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    export DISPLAY=:$(head -n 1 "$file")
    for _ in $(seq 100); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if [ "$DISPLAY" != ":" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
        rm -f "$file"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  rm -f "$file"
  echo "Xvfb did not start"
  return 1
}
