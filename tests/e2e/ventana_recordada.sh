#!/usr/bin/env bash
# The window's size and place between runs, in a real window on a virtual X
# display with no script running. Resized and moved with xdotool, the window
# comes back there at the next start; a damaged or out-of-sight file gives the
# default size, centred; --size on the command line wins over the file.
# Last, the same under a window manager that frames and maximises windows.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/ventana_recordada
rm -rf "$out" && mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
export VELUNORA_REMINDER_AGENT=0
# This run's own state and cache folders: it neither reads the user's kept
# window nor leaves one behind.
export XDG_STATE_HOME="$out/state" XDG_CACHE_HOME="$out/cache"
kept="$XDG_STATE_HOME/velunora/window.json"
source "$(dirname "${BASH_SOURCE[0]}")/lib/procesos.sh"
require_tools Xvfb xdotool openbox xprop

xvfb_pid= app_pid= wm_pid=
stop_on_exit app_pid wm_pid xvfb_pid

source "$(dirname "${BASH_SOURCE[0]}")/lib/pantalla.sh"
start_display

run=0
start() {  # start [OPTIONS...]: a window, and its id in $win
  run=$((run + 1))
  "$app" --data-dir "$out/data" --offline --log "$out/run$run.log" --quit-after 60 "$@" \
    > "$out/run$run.out" 2> "$out/run$run.err" &
  app_pid=$!
  win=$(xdotool search --sync --name '^Velunora$' | head -n 1)
  [ -n "$win" ] || { echo "run $run: no window" >&2; exit 1; }
}
# Closing as the desktop asks at log-out: the app ends its loop normally.
close() {
  kill -TERM "$app_pid"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" -eq 0 ] || { echo "run $run ended with status $status" >&2; cat "$out/run$run.err" >&2; exit 1; }
}
geometry() {  # "X,Y WxH" as the X server has it
  xdotool getwindowgeometry "$win" |
    sed -n 's/^ *Position: \([-0-9]*,[-0-9]*\).*/\1/p; s/^ *Geometry: \([0-9]*x[0-9]*\).*/\1/p' | paste -sd ' '
}
expect_geometry() {  # expect_geometry "X,Y WxH" WHY
  local g=
  for _ in $(seq 50); do
    g=$(geometry)
    [ "$g" = "$1" ] && return 0
    sleep 0.1
  done
  echo "run $run: the window is at $g, expected $1 ($2)" >&2
  exit 1
}
kept_is() { [ -f "$kept" ] && grep -q -e "\"x\":$1,\"y\":$2,\"width\":$3,\"height\":$4," "$kept"; }
wait_kept() {  # wait_kept X Y W H SECONDS
  for _ in $(seq $(($5 * 10))); do kept_is "$1" "$2" "$3" "$4" && return 0; sleep 0.1; done
  echo "run $run: the file never kept $1,$2 $3x$4: $(cat "$kept" 2>/dev/null)" >&2
  exit 1
}

# The first start has nothing kept: 540x960 in the middle of the 1280x1024 screen.
start
expect_geometry "370,32 540x960" "the default, centred"
# Moved and resized while it runs: written within a second or so, not at close only.
xdotool windowsize "$win" 600 800
xdotool windowmove "$win" 100 150
expect_geometry "100,150 600x800" "as xdotool left it"
wait_kept 100 150 600 800 5
# A last move right before the close: the close writes it.
xdotool windowmove "$win" 120 90
expect_geometry "120,90 600x800" "as xdotool left it"
close
kept_is 120 90 600 800 || { echo "the close did not keep the last place: $(cat "$kept")" >&2; exit 1; }
[ ! -e "$kept.part" ] || { echo "a part of the file was left behind" >&2; exit 1; }

start
expect_geometry "120,90 600x800" "the kept size and place"
close

# The command line's size wins, centred; the file stays for the next start.
start --size 400x700
expect_geometry "440,162 400x700" "--size given"
close
start
expect_geometry "120,90 600x800" "the kept size and place after a --size run"
close

# A damaged file, one cut short, and a place on a display no longer there:
# the default, centred, every time.
for bad in 'garbage' '{"x":120,"y":90,"wid' '{"x":5000,"y":90,"width":600,"height":800,"maximised":false}' \
  '{"x":100,"y":100,"width":-600,"height":99999}'; do
  mkdir -p "$(dirname "$kept")"
  printf '%s' "$bad" > "$kept"
  start
  expect_geometry "370,32 540x960" "the file held $bad"
  close
done

# Kept smaller than the minimum: the minimum, where it was.
printf '{"x":30,"y":40,"width":100,"height":100,"maximised":false}' > "$kept"
start
expect_geometry "30,40 360x640" "below the minimum"
close
# Under a window manager that frames the window (title bar, border), a kept
# place stays put from one start to the next instead of creeping by the
# frame, and a maximised window opens maximised and keeps the size it is
# restored to.
openbox > "$out/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q -e 'window id' && break; sleep 0.1; done
framed='{"x":201,"y":42,"width":500,"height":800,"maximised":false}'
printf '%s' "$framed" > "$kept"
places=()
for _ in 1 2 3; do
  start
  sleep 1.5  # framed, placed, and any move noted
  places+=("$(geometry)")
  close
done
[ "${places[0]}" = "${places[1]}" ] && [ "${places[1]}" = "${places[2]}" ] ||
  { echo "framed, the window moved between starts: ${places[*]}" >&2; exit 1; }
[ "$(cat "$kept")" = "$framed" ] || { echo "framed, the kept place crept: $(cat "$kept")" >&2; exit 1; }

printf '{"x":100,"y":60,"width":500,"height":800,"maximised":true}' > "$kept"
start
sleep 1.5
xprop -id "$win" _NET_WM_STATE | grep -q -e _NET_WM_STATE_MAXIMIZED_VERT || { echo "not opened maximised" >&2; exit 1; }
close
kept_is 100 60 500 800 && grep -q -e '"maximised":true' "$kept" ||
  { echo "maximised, the file lost the normal size or the state: $(cat "$kept")" >&2; exit 1; }
echo "ventana_recordada: ok"
