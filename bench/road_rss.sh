#!/usr/bin/env bash
# Resident memory after the meditation road: the real binary, headless, on a
# fresh data folder against the local server, from the main menu through a
# theme, its download and a played meditation to its rewards and the next
# screen. Reads VmRSS once the road is over and the app is idle.
#   road_rss.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(mktemp -d)
pid= app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT

# Every meditation on the 2-second test track, so the road is short.
mkdir -p "$out/contenido/server"
cp "$repo/content/server/level.json" "$repo/content/server/message.json" "$out/contenido/server/"
sed -E 's#\{servidor\}/media/[0-9]+/[0-9]+\.mp3#{servidor}/media/test_corta_1.mp3#g' \
  "$repo/content/server/theme.json" > "$out/contenido/server/theme.json"
"$build/velunora-server" --port 0 --content "$out/contenido" > "$out/server.out" 2> "$out/server.log" &
pid=$!
for _ in $(seq 100); do
  [ -s "$out/server.out" ] && break
  sleep 0.1
done
port=$(sed -n '1s/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$out/server.out")
[ -n "$port" ] || { echo "road: the server did not start" >&2; exit 1; }

temas=MenuMeditaciones/PanelTemas
panel=MenuMeditaciones/PanelMeditaciones
cat > "$out/road.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnMeditaciones 4
tap MainMenu/BtnMeditaciones
wait-for $temas/Scroll/Contenedor/Tema0 2
wait 1.5
tap $temas/Scroll/Contenedor/Tema0
wait 0.5
tap $panel/BtnAccion
wait-for $panel/MenuDescarga/BtnAceptar 20
tap $panel/MenuDescarga/BtnAceptar
wait 0.3
tap $panel/BtnAccion
wait 0.5
tap MenuMeditaciones/Reproductor/BtnPlay
wait-for MenuMeditaciones/VentanaLevelUp/BtnCerrar 10
wait 1.2
tap MenuMeditaciones/VentanaLevelUp/BtnCerrar
wait-for MenuMeditaciones/VentanaRecompensaDiaria/BtnIrMensajes 2
wait 1.2
tap MenuMeditaciones/VentanaRecompensaDiaria/BtnIrMensajes
wait 1
screenshot done.png
wait 4
quit
S
(cd "$out" && XDG_CACHE_HOME="$out/cache" "$build/velunora" --headless --size "${ROAD_SIZE:-540x960}" \
  --data-dir "$out/data" --server "http://127.0.0.1:$port" --script "$out/road.script" >/dev/null 2>&1) &
app=$!
for _ in $(seq 600); do
  [ -s "$out/done.png" ] && break
  kill -0 "$app" 2>/dev/null || { echo "road: the app stopped early" >&2; exit 1; }
  sleep 0.1
done
[ -s "$out/done.png" ] || { echo "road: the road did not end" >&2; exit 1; }
sleep 1.5
child=$(pgrep -P "$app" -x velunora || echo "$app")
awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$child/status"
