#!/usr/bin/env bash
# The smallest window the layout takes is told to the window manager as its
# minimum size (WM_NORMAL_HINTS), so a managed window is never dragged
# smaller; the app's own guard alone only springs back after the fact. Read
# from a real window on a private X server, with no script.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/ventana_minima
rm -rf "$out" && mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
export XDG_CACHE_HOME="$out/cache" XDG_STATE_HOME="$out/state"
source "$(dirname "${BASH_SOURCE[0]}")/lib/procesos.sh"
require_tools Xvfb xdotool xprop
xvfb_pid= apid=
stop_on_exit apid xvfb_pid
source "$(dirname "${BASH_SOURCE[0]}")/lib/pantalla.sh"
start_display 1280x1024

"$app" --offline --size 540x960 --data-dir "$out/data" > "$out/app.log" 2>&1 &
apid=$!
wid=$(timeout 20 xdotool search --sync --name '^Velunora$' | head -1)
[ -n "$wid" ] || { echo "no window" >&2; cat "$out/app.log" >&2; exit 1; }
hints=
for _ in $(seq 50); do
  hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
  grep -q -e 'minimum size' <<< "$hints" && break
  sleep 0.1
done
echo "$hints" > "$out/hints.txt"
grep -q -e 'program specified minimum size: 360 by 640' <<< "$hints" \
  || { echo "the window manager is not told the minimum size:" >&2; echo "$hints" >&2; exit 1; }
echo "ventana_minima: ok"
