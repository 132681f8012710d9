#!/usr/bin/env bash
# The time picker in a real window with no script driving it: a script keeps
# frames coming by itself, the idle loop does not. After a drag is let go
# between two rows, the wheel must go on easing with no further input until
# it rests on a row, exactly where one notch of the mouse wheel puts it.
# Runs on a private X server (Xvfb) at 540x960; the positions below are the
# layout's at that size.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/selector_ventana
rm -rf "$out" && mkdir -p "$out"
for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "selector_ventana: needs $tool (scripts/setup installs it)" >&2; exit 1; }
done

xpid= apid=
cleanup() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
}
trap cleanup EXIT

exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"
export XDG_CACHE_HOME="$out/cache"

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep "${3:-0.6}"; }
be32() { od -An -tu4 --endian=big -j "$2" -N4 "$1" | tr -d ' '; }
# "R G B" of a pixel of a 32-bit window picture.
pixel() {
  local f=$1 x=$2 y=$3
  local off=$(( $(be32 "$f" 0) + $(be32 "$f" 76) * 12 + y * $(be32 "$f" 48) + x * 4 ))
  od -An -tu1 -j "$off" -N3 "$f" | awk '{ print $3, $2, $1 }'
}
# The options' music switch, on: its golden fill at (390, 162).
options_shown() {
  xwd -id "$wid" -silent > "$1"
  read -r r g b <<< "$(pixel "$1" 390 162)"
  [ "$r" -gt 225 ] && [ "$g" -gt 185 ] && [ "$g" -lt 215 ] && [ "$b" -gt 85 ] && [ "$b" -lt 130 ]
}

# Opens the picker on a fresh data folder past the first-run screen, then
# runs the given moves on it and saves a picture of the window.
run() {
  local name=$1
  shift
  local data="$out/$name"
  mkdir -p "$data"
  printf 'set-pref RegistroTutorial 1\nquit\n' > "$data/pre.script"
  "$app" --headless --data-dir "$data/data" --script "$data/pre.script" 2>/dev/null
  "$app" --size 540x960 --data-dir "$data/data" 2> "$data/log" &
  apid=$!
  wid=$(xdotool search --sync --name '^Velunora$' | head -1)
  # MainMenu/BtnOpciones, until the options show (the splash comes first).
  local shown=
  for _ in $(seq 40); do
    click 374 870 0.8
    if options_shown "$data/opciones.xwd"; then shown=1; break; fi
  done
  [ -n "$shown" ] || { echo "selector_ventana: the options never showed" >&2; exit 1; }
  click 270 252       # the row "Recordatorio"
  click 364 462       # its time button: the picker opens at 09:00
  "$@"
  sleep 1.5           # no input from here on
  xwd -id "$wid" -silent > "$data/window.xwd"
  kill "$apid" && wait "$apid" 2>/dev/null || true
  apid=
}

# The hours wheel's centre row is at (300, 695).
drag_between_rows() {
  xdotool mousemove --window "$wid" 300 680 mousedown 1
  for y in 690 700 710 720 730 736; do xdotool mousemove --window "$wid" 300 $y; sleep 0.03; done
  xdotool mouseup 1   # 56 pixels: 1.33 rows down, let go between 08 and 07
}
one_notch_up() { xdotool mousemove --window "$wid" 300 695 click 4; }

run arrastre drag_between_rows
run rueda one_notch_up

if ! cmp -s "$out/arrastre/window.xwd" "$out/rueda/window.xwd"; then
  echo "selector_ventana: the wheel let go between rows did not come to rest on one" >&2
  exit 1
fi
# And the two pictures are of an open picker, not of two equal failures.
grep -q 'Pantalla desconocida\|script line' "$out/arrastre/log" && exit 1
[ "$(stat -c %s "$out/arrastre/window.xwd")" -gt 1000000 ]
echo "selector_ventana: ok"
