#!/usr/bin/env bash
# A real window under a window manager on a virtual X display, with no
# script: minimised, the app presents no frame while its music goes on
# (SDL's disk audio driver writes what would be heard to a file), and a
# screen where nothing moves presents nothing once it is shown again, while
# the main menu's angel keeps presenting frames. The app logs how many
# frames it has presented whenever it goes to the background and back.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/ventana_minimizada
rm -rf "$out" && mkdir -p "$out"
data="$out/data"
size=540x960
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw"
export VELUNORA_REMINDER_AGENT=0 XDG_STATE_HOME="$out/state"

source "$(dirname "${BASH_SOURCE[0]}")/lib/procesos.sh"
require_tools Xvfb xdotool openbox xprop

xvfb_pid= wm_pid= app_pid=
stop_on_exit app_pid wm_pid xvfb_pid

# Past the first run, and where the options button lies.
printf 'set-pref RegistroTutorial 1\nwait-for MainMenu/BtnOpciones 4\ndump\nquit\n' > "$out/preparar.script"
(cd "$out" && SDL_AUDIODRIVER=dummy "$app" --headless --fixed-dt 0.016 --offline --size "$size" --data-dir "$data" \
  --log "$out/preparar.log" --script "$out/preparar.script" > "$out/nodos.txt")
read -r ox oy ow oh < <(sed -n 's#^MainMenu/BtnOpciones active @\([0-9]*\),\([0-9]*\) \([0-9]*\)x\([0-9]*\).*#\1 \2 \3 \4#p' \
  "$out/nodos.txt" | head -n 1)

source "$(dirname "${BASH_SOURCE[0]}")/lib/pantalla.sh"
start_display
openbox > "$out/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

log="$out/ventana.log"
"$app" --size "$size" --data-dir "$data" --offline --log "$log" --quit-after 90 > "$out/ventana.out" 2> "$out/ventana.err" &
app_pid=$!
win=$(xdotool search --sync --name '^Velunora$' | head -n 1)

count() { grep -cF -- "$1" "$log" || true; }
wait_count() {  # wait_count TEXT N: until TEXT was logged N times
  for _ in $(seq 100); do
    [ "$(count "$1")" -ge "$2" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || { echo "the app ended early" >&2; cat "$out/ventana.err" >&2; exit 1; }
    sleep 0.1
  done
  echo "never logged \"$1\" $2 times" >&2
  exit 1
}
# The frames presented when the app last logged TEXT.
presented() { sed -n "s/.*$1 after \([0-9]*\) frames presented.*/\1/p" "$log" | tail -n 1; }
audio_bytes() { stat -c %s "$out/audio.raw" 2>/dev/null || echo 0; }
# Minimises, waits, restores; sets away and back to the counts logged.
minimise_for() {  # minimise_for SECONDS
  local n
  n=$(count "to the background")
  xdotool windowminimize --sync "$win"
  wait_count "to the background" $((n + 1))
  away=$(presented "to the background")
  sleep "$1"
  n=$(count "back from the background")
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowmap --sync "$win"
  wait_count "back from the background" $((n + 1))
  back=$(presented "back from the background")
}

wait_count "screen MainMenu" 1
sleep 2  # the late module is in and the music has started

# Minimised: not a frame, and the music goes on being mixed, not silence.
before=$(audio_bytes)
minimise_for 2
heard=$(($(audio_bytes) - before))
[ "$back" -eq "$away" ] || { echo "minimised, the app presented $((back - away)) frames" >&2; exit 1; }
[ "$heard" -gt 100000 ] || { echo "minimised, the music stopped ($heard bytes in 2 s)" >&2; exit 1; }
[ -n "$(tail -c "$heard" "$out/audio.raw" | tr -d '\0' | head -c 1000)" ] ||
  { echo "minimised, only silence was heard" >&2; exit 1; }

# Shown, the floating angel keeps presenting frames.
restored=$back
sleep 2
minimise_for 0.2
shown=$((away - restored))
[ "$shown" -ge 5 ] || { echo "the main menu presented only $shown frames in 2 s" >&2; exit 1; }

# The options screen stands still once it has slid in: shown again, it
# presents the frame that paints the window and then nothing.
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
xdotool mousemove --window "$win" $((ox + ow / 2)) $((oy + oh / 2))
sleep 0.2
xdotool click 1
wait_count "screen MenuOpciones" 1
sleep 2
minimise_for 0.2
sleep 3
restored=$back
minimise_for 0.2
[ $((away - restored)) -le 1 ] ||
  { echo "a still screen presented $((away - restored)) frames in 3 s" >&2; exit 1; }

kill -TERM "$app_pid"
wait "$app_pid" || { echo "the app ended with an error" >&2; cat "$out/ventana.err" >&2; exit 1; }
app_pid=
echo "minimised window: ok"
