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
server="$build/velunora-server"
source "$repo/tests/e2e/lib/servidor.sh"
source "$repo/tests/e2e/lib/tema_descargado.sh"
app=
stop_on_exit app
cleanup() {
  _stop_all
  rm -rf "$out"
}
trap cleanup EXIT

# Every meditation on the 2-second test track, so the road is short.
mkdir -p "$out/contenido/server"
cp "$repo/content/server/level.json" "$repo/content/server/message.json" "$out/contenido/server/"
sed -E 's#\{servidor\}/media/[0-9]+/[0-9]+\.mp3#{servidor}/media/test_corta_1.mp3#g' \
  "$repo/content/server/theme.json" > "$out/contenido/server/theme.json"
start_server --content "$out/contenido"

panel=MenuMeditaciones/PanelMeditaciones
cat > "$out/road.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnMeditaciones 4
$(tema_descargado)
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
  --data-dir "$out/data" --server "$base" --script "$out/road.script" >/dev/null 2>&1) &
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
