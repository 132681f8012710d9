#!/usr/bin/env bash
# The app in a real window on a virtual X display, driven by synthetic mouse
# and keyboard events and with no script running, so the frame loop idles as
# it does for a user (a script keeps frames going by itself). A headless run
# first downloads a theme and lists where each control lies on screen; then
# the window is clicked, scrolled and typed at, and watched: the wheel moves
# the theme list, Tab shows the focus ring, Return, Space, Backspace and
# Escape do what a phone's taps and back button do, and the player's
# countdown moves on its own while the track plays.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/ventana_real
server=$(dirname "$app")/velunora-server
rm -rf "$out" && mkdir -p "$out"
data="$out/data"
size=540x960
export SDL_AUDIODRIVER=dummy
# A window would start the reminder agent; a test leaves no process behind.
export VELUNORA_REMINDER_AGENT=0
# The window is resized here: its kept size and place stay in this run's folder.
export XDG_STATE_HOME="$out/state"

source "$(dirname "${BASH_SOURCE[0]}")/lib/procesos.sh"
require_tools Xvfb xdotool xwd

source "$(dirname "${BASH_SOURCE[0]}")/lib/servidor.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/tema_descargado.sh"
xvfb_pid= app_pid=
stop_on_exit app_pid xvfb_pid
start_server

# ---- the places of the controls, from a headless run on the same size ------
temas=MenuMeditaciones/PanelTemas
panel=MenuMeditaciones/PanelMeditaciones
player=MenuMeditaciones/Reproductor
cat > "$out/preparar.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnMeditaciones 4
dump
$(tema_descargado dump)
tap $panel/BtnAccion
wait 0.5
dump
quit
S
(cd "$out" && "$app" --headless --fixed-dt 0.016 --size "$size" --data-dir "$data" --server "$base" \
  --log "$out/preparar.log" --script "$out/preparar.script" > "$out/nodos.txt")

# The centre of a node, in window pixels, from its first active listing
# ("PATH active @X,Y WxH ...").
centre() {
  local r
  r=$(sed -n "s#^$1 active @\(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\) \([0-9]*\)x\([0-9]*\).*#\1 \2 \3 \4#p" \
    "$out/nodos.txt" | head -n 1)
  [ -n "$r" ] || { echo "no active node $1 in the listing" >&2; exit 1; }
  read -r x y w h <<<"$r"
  echo "$((x + w / 2)) $((y + h / 2))"
}

# ---- the real window -------------------------------------------------------
source "$(dirname "${BASH_SOURCE[0]}")/lib/pantalla.sh"
start_display

log="$out/ventana.log"
# --quit-after is only a safety net: the run ends with the window's close.
"$app" --size "$size" --data-dir "$data" --server "$base" --log "$log" --quit-after 90 \
  > "$out/ventana.out" 2> "$out/ventana.err" &
app_pid=$!
win=$(xdotool search --sync --name '^Velunora$' | head -n 1)
[ -n "$win" ] || { echo "no window" >&2; exit 1; }

wait_log() {  # wait_log TEXT SECONDS
  for _ in $(seq $(($2 * 10))); do
    grep -qF -- "$1" "$log" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || { echo "the app ended early" >&2; cat "$out/ventana.err" >&2; exit 1; }
    sleep 0.1
  done
  echo "never logged: $1" >&2
  exit 1
}
click() {  # click NODE
  read -r x y < <(centre "$1")
  xdotool mousemove --window "$win" "$x" "$y" click 1
}
shot() { xwd -silent -id "$win" > "$out/$1.xwd"; }

count() { grep -cF -- "$1" "$log" || true; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }

wait_log "screen MainMenu" 10
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 1
click MainMenu/BtnMeditaciones
wait_log "screen MenuMeditaciones" 5
sleep 1.5

# The wheel scrolls the theme list, and back.
read -r lx ly < <(centre "$temas/Scroll")
shot lista_1
xdotool mousemove --window "$win" "$lx" "$ly" click --repeat 3 --delay 50 5
sleep 0.5
shot lista_2
xdotool click --repeat 3 --delay 50 4
sleep 0.5
shot lista_3
cmp -s "$out/lista_1.xwd" "$out/lista_2.xwd" && { echo "the wheel did not scroll the theme list" >&2; exit 1; }
cmp -s "$out/lista_1.xwd" "$out/lista_3.xwd" || { echo "the wheel did not scroll the list back" >&2; exit 1; }

# Tab reaches the first theme (after the back control and the timer); Return opens it,
# Escape goes back.
detalles=$(count MostrarDetalleMeditacion)
key Tab
key Tab
key Tab
shot foco
cmp -s "$out/lista_1.xwd" "$out/foco.xwd" && { echo "no focus ring" >&2; exit 1; }
key Return
[ "$(count MostrarDetalleMeditacion)" -gt "$detalles" ] || { echo "Return did not open the theme" >&2; exit 1; }
key Escape
sleep 0.5
# A click on the theme again, then the player's own button.
click "$temas/Scroll/Contenedor/Tema0"
sleep 1
click "$panel/BtnAccion"
sleep 1

# Space plays: from here nothing touches the window and the countdown moves by itself.
key space
wait_log "PLAY" 5
sleep 1
shot tocando_1
sleep 2.2
shot tocando_2
if cmp -s "$out/tocando_1.xwd" "$out/tocando_2.xwd"; then
  echo "the player's window did not change in 2 s of playback: the countdown is frozen" >&2
  exit 1
fi
# A click on the button pauses; paused, the window stands still.
click "$player/BtnPlay"
wait_log "PAUSE" 5
sleep 0.5
shot pausa_1
sleep 1.5
shot pausa_2
cmp -s "$out/pausa_1.xwd" "$out/pausa_2.xwd" || { echo "the paused player kept changing" >&2; exit 1; }

# Backspace closes the player: Space then reaches no player.
key BackSpace
sleep 0.5
clicks=$(count OnPlayPauseClick)
key space
[ "$(count OnPlayPauseClick)" -eq "$clicks" ] || { echo "Space reached a closed player" >&2; exit 1; }
# Escape twice: the theme, then the screen.
key Escape
key Escape
wait_log "screen MainMenu" 5

# A second start on the same data folder hands over to this window and leaves.
timeout 20 "$app" --data-dir "$data" --server "$base" --log "$out/segunda.log" > /dev/null 2> "$out/segunda.err" ||
  { echo "the second start failed: $(cat "$out/segunda.err")" >&2; exit 1; }
grep -q -e "already running" "$out/segunda.err" || { echo "the second start did not say why it left" >&2; exit 1; }
wait_log "a second start on the same data folder" 5
[ "$(xdotool search --name '^Velunora$' | wc -l)" -eq 1 ] || { echo "a second window opened" >&2; exit 1; }

# A window shrunk below the minimum comes back to it; one wider than tall
# keeps the phone's shape in its middle (the headless listing above shows
# the same layout the window draws).
xdotool windowsize "$win" 100 100
sleep 1
geometry=$(xwininfo -id "$win" | sed -n 's/^ *\(Width\|Height\): *\([0-9]*\)/\2/p' | tr '\n' x)
[ "$geometry" = "360x640x" ] || { echo "the window shrank to $geometry" >&2; exit 1; }
xdotool windowsize "$win" 1200 675
sleep 1
kill -0 "$app_pid" || { echo "the app ended on a resize" >&2; exit 1; }
printf 'set-pref RegistroTutorial 1\nwait-for MainMenu/BtnMeditaciones 4\ndump\nquit\n' > "$out/ancha.script"
(cd "$out" && "$app" --headless --fixed-dt 0.016 --size 1200x675 --data-dir "$out/data-ancha" --offline \
  --log "$out/ancha.log" --script "$out/ancha.script" > "$out/ancha.txt")
grep -q -e '^MainMenu active @410,0 380x675$' "$out/ancha.txt" || { echo "not letterboxed: $(grep -m1 -e '^MainMenu ' "$out/ancha.txt")" >&2; exit 1; }

# Asked to end, as the desktop does at log-out, the app closes with status 0.
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || { echo "the app ended with status $status" >&2; cat "$out/ventana.err" >&2; exit 1; }
echo "real window: ok"
