# A private X server for an end-to-end script that opens a real window.
# Source it with $out (the output folder) set, then call
# `start_display [WIDTHxHEIGHT]` (default 1280x1024); it sets xvfb_pid and
# exports DISPLAY. The script stops it with the rest of its processes.
start_display() {
  exec 3> "$out/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp > "$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$out/display" ] && break
    sleep 0.1
  done
  [ -s "$out/display" ] || { echo "Xvfb did not start" >&2; cat "$out/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$out/display")"
}
