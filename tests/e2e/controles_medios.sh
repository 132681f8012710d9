#!/usr/bin/env bash
# The desktop's media controls on a private session bus: the real binary,
# headless, opens a meditation in the player and plays it; from outside, as
# a sound menu would, gdbus finds the player, reads its title, state and
# place, pauses it and stops it. Then the same in a real window under Xvfb
# with no script, where the loop sleeps until something wakes it: a request
# from the bus must do that by itself.
set -euo pipefail
# A bus of this test's own, gone with it, that starts no service (such as a
# keyring) on request.
if [ -z "${VELUNORA_E2E_BUS:-}" ]; then
  config=$(mktemp)
  trap 'rm -f "$config"' EXIT
  cat > "$config" <<'X'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
X
  VELUNORA_E2E_BUS=1 dbus-run-session --config-file="$config" -- bash "${BASH_SOURCE[0]}" "$@"
  exit
fi
app=$(realpath "$1")
out=$(realpath -m "$2")/controles_medios
server=$(dirname "$app")/velunora-server
rm -rf "$out" && mkdir -p "$out"
data="$out/data"

source "$(dirname "${BASH_SOURCE[0]}")/lib/servidor.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/tema_descargado.sh"
start_server

temas=MenuMeditaciones/PanelTemas
panel=MenuMeditaciones/PanelMeditaciones
player=MenuMeditaciones/Reproductor
titulo="Llegar al aliento"

size=540x960
# The dumps give the places of the controls for the window below.
cat > "$out/medios.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnMeditaciones 4
dump
$(tema_descargado dump)
tap $panel/BtnAccion
wait 0.6
expect-text $player/Titulo "$titulo"
tap $player/BtnPlay
# The rest is done from the bus.
wait 25
screenshot fin.png
quit
S

(cd "$out" && exec "$app" --headless --size "$size" --data-dir "$data" --server "$base" --log "$out/app.log" \
  --script "$out/medios.script") > "$out/nodos.txt" 2> "$out/app.err" &
app_pid=$!
xvfb_pid=
stop_on_exit app_pid xvfb_pid

dest=org.mpris.MediaPlayer2.velunora
path=/org/mpris/MediaPlayer2
prop() {
  gdbus call --session --dest "$dest" --object-path "$path" \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1" 2>/dev/null || true
}
call() {
  gdbus call --session --dest "$dest" --object-path "$path" --method "org.mpris.MediaPlayer2.Player.$1" > /dev/null
}
# Waits up to $2 seconds for the playback status $1.
wait_status() {
  for _ in $(seq $(($2 * 10))); do
    [ "$(prop PlaybackStatus)" = "(<'$1'>,)" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || { echo "the app ended early" >&2; cat "$err" >&2; exit 1; }
    sleep 0.1
  done
  echo "the status never became $1: $(prop PlaybackStatus)" >&2
  exit 1
}
position() { prop Position | sed -E 's/^\(<(int64 )?([0-9]+)>,\)$/\2/'; }

err="$out/app.err"
wait_status Playing 40
gdbus introspect --session --dest "$dest" --object-path "$path" > "$out/introspect.txt"
grep -q -e "interface org.mpris.MediaPlayer2.Player" "$out/introspect.txt"
grep -q -e "interface org.mpris.MediaPlayer2 " "$out/introspect.txt"
metadata=$(prop Metadata)
echo "$metadata" > "$out/metadata.txt"
grep -qF -e "'xesam:title': <'$titulo'>" <<< "$metadata" || { echo "no title in $metadata" >&2; exit 1; }
grep -qE -e "'mpris:length': <(int64 )?[1-9][0-9]{6,}>" <<< "$metadata" || { echo "no length in $metadata" >&2; exit 1; }
identity=$(gdbus call --session --dest "$dest" --object-path "$path" \
  --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 Identity)
[ "$identity" = "(<'Velunora'>,)" ] || { echo "identity: $identity" >&2; exit 1; }

# The place moves while it plays.
p1=$(position)
sleep 1.2
p2=$(position)
[ "$p2" -gt "$p1" ] || { echo "the position stood at $p1, then $p2" >&2; exit 1; }

call PlayPause
wait_status Paused 5
p3=$(position)
sleep 0.6
[ "$(position)" = "$p3" ] || { echo "paused, the position still moved" >&2; exit 1; }

call Stop
wait_status Stopped 5
[ "$(prop Metadata)" = "(<@a{sv} {}>,)" ] || { echo "stopped, the metadata still says $(prop Metadata)" >&2; exit 1; }

wait "$app_pid" || { echo "the app failed" >&2; cat "$err" >&2; exit 1; }
app_pid=
test -s "$out/fin.png"
quiet() {  # nothing about the bus on standard error
  if grep -qi -e "dbus\|d-bus\|media controls" "$1"; then
    echo "the bus was noisy:" >&2
    cat "$1" >&2
    exit 1
  fi
}
quiet "$out/app.err"

# ---- a real window, idle between requests ------------------------------------
require_tools Xvfb xdotool
export SDL_AUDIODRIVER=dummy
# A window would start the reminder agent; a test leaves no process behind.
export VELUNORA_REMINDER_AGENT=0
source "$(dirname "${BASH_SOURCE[0]}")/lib/pantalla.sh"
start_display

log="$out/ventana.log"
err="$out/ventana.err"
"$app" --size "$size" --data-dir "$data" --server "$base" --log "$log" --quit-after 60 > /dev/null 2> "$err" &
app_pid=$!
win=$(xdotool search --sync --name '^Velunora$' | head -n 1)
[ -n "$win" ] || { echo "no window" >&2; exit 1; }
wait_log() {  # wait_log TEXT SECONDS
  for _ in $(seq $(($2 * 10))); do
    grep -qF -- "$1" "$log" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || { echo "the app ended early" >&2; cat "$err" >&2; exit 1; }
    sleep 0.1
  done
  echo "never logged: $1" >&2
  exit 1
}
click() {  # the centre of the node's first active listing in the dumps
  local r x y w h
  r=$(sed -n "s#^$1 active @\(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\) \([0-9]*\)x\([0-9]*\).*#\1 \2 \3 \4#p" \
    "$out/nodos.txt" | head -n 1)
  [ -n "$r" ] || { echo "no active node $1 in the listing" >&2; exit 1; }
  read -r x y w h <<<"$r"
  xdotool mousemove --window "$win" "$((x + w / 2))" "$((y + h / 2))" click 1
}

wait_log "screen MainMenu" 10
wait_log "media controls on the session bus" 10
sleep 1
click MainMenu/BtnMeditaciones
wait_log "screen MenuMeditaciones" 5
sleep 1.5
click "$temas/Scroll/Contenedor/Tema0"
sleep 1
click "$panel/BtnAccion"
wait_status Paused 5
# From here only the bus speaks to the app.
sleep 1
call Play
wait_status Playing 3
p1=$(position)
sleep 1.2
[ "$(position)" -gt "$p1" ] || { echo "in the window the position stood still" >&2; exit 1; }
call Pause
wait_status Paused 3
gdbus call --session --dest "$dest" --object-path "$path" --method org.mpris.MediaPlayer2.Raise > /dev/null
call Stop
wait_status Stopped 3
kill -TERM "$app_pid"
wait "$app_pid" || { echo "the window's app failed" >&2; cat "$err" >&2; exit 1; }
app_pid=
quiet "$err"
echo "media controls: ok"
