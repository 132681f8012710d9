#!/usr/bin/env bash
# A theme's download killed half-way goes on where it stopped: the app is
# killed while the server paces the audio, started again, and asks for the
# rest of each part with Range and If-Range; the server's log shows it, and
# every file ends byte for byte the server's own.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/reanudar_descarga
server=$(dirname "$app")/velunora-server
media=$(dirname "$app")/media
rm -rf "$out" && mkdir -p "$out"
data="$out/data"

source "$(dirname "${BASH_SOURCE[0]}")/lib/servidor.sh"
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  stop_server
}
trap cleanup EXIT

temas=MenuMeditaciones/PanelTemas
panel=MenuMeditaciones/PanelMeditaciones
descarga() {
  cat <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnMeditaciones 4
tap MainMenu/BtnMeditaciones
wait-for $temas/Scroll/Contenedor/Tema0 2
wait 1.5
tap $temas/Scroll/Contenedor/Tema0
wait 0.5
expect-text $panel/BtnAccion/Texto Descargar
tap $panel/BtnAccion
S
}
{ descarga; echo "wait 120"; echo quit; } > "$out/cortada.script"
{ descarga; echo "wait-for $panel/MenuDescarga/BtnAceptar 60"
  echo "expect-text $panel/MenuDescarga/TxtContador \"Descargando... 5/5\""; echo quit; } > "$out/seguida.script"

# Slow enough that the app is killed with every file half-way.
start_server --media-rate 32
(cd "$out" && exec "$app" --headless --fixed-dt 0.016 --data-dir "$data" --server "$base" \
  --log "$out/cortada.log" --script "$out/cortada.script") &
app_pid=$!
partes() { find "$data" -maxdepth 1 -name '*.mp3.part' -size +40k 2>/dev/null | wc -l; }
for _ in $(seq 300); do
  [ "$(partes)" -ge 1 ] && break
  kill -0 "$app_pid" 2>/dev/null || { echo "the app ended before it was killed" >&2; exit 1; }
  sleep 0.1
done
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
[ "$(partes)" -ge 1 ] || { echo "no part was left to resume" >&2; ls -la "$data" >&2; exit 1; }
declare -A parte
for p in "$data"/*.mp3.part; do
  [ -s "$p.resume" ] || { echo "$(basename "$p") has no validator beside it" >&2; exit 1; }
  parte[$(basename "$p" .part)]=$(stat -c %s "$p")
done
ls "$data"/*.mp3 2>/dev/null && { echo "a file took its name before it was whole" >&2; exit 1; }

# Started again against the server at full speed, at the same address: a
# part goes on only from where it came.
stop_server
start_server --port "$port"
(cd "$out" && "$app" --headless --fixed-dt 0.016 --data-dir "$data" --server "$base" \
  --log "$out/seguida.log" --script "$out/seguida.script")

for nombre in "${!parte[@]}"; do
  linea="media $nombre: Range bytes=${parte[$nombre]}-, If-Range matches"
  grep -qF "$linea" "$out/server.log" || {
    echo "the server never saw: $linea" >&2
    cat "$out/server.log" >&2
    exit 1
  }
done
grep -q '^GET /media/1/[0-9]*\.mp3 206$' "$out/server.log" || { echo "no part went on with a 206" >&2; exit 1; }
for i in 1 2 3 4 5; do
  cmp "$data/1_$i.mp3" "$media/1_$i.mp3" || { echo "1_$i.mp3 is not the server's" >&2; exit 1; }
done
if ls "$data" | grep -q '\.part'; then
  echo "parts were left behind: $(ls "$data")" >&2
  exit 1
fi
echo "reanudar descarga: ok (${#parte[@]} parts went on)"
