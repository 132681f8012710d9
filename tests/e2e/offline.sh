#!/usr/bin/env bash
# --offline is a device without a network: with the server up, the theme list
# is not synced, a download fails with the error dialog, and the server never
# hears from the app.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/offline
server=$(dirname "$app")/velunora-server
rm -rf "$out" && mkdir -p "$out"

source "$(dirname "${BASH_SOURCE[0]}")/lib/servidor.sh"
start_server

temas=MenuMeditaciones/PanelTemas
panel=MenuMeditaciones/PanelMeditaciones
cat > "$out/offline.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnMeditaciones 4
tap MainMenu/BtnMeditaciones
wait-for $temas/Scroll/Contenedor/Tema0 2
tap $temas/Scroll/Contenedor/Tema0
wait 0.5
expect-text $panel/BtnAccion/Texto Descargar
tap $panel/BtnAccion
wait-for MenuMeditaciones/MensajeErrorInternet/PopUp/BtnAceptar 10
expect-text MenuMeditaciones/MensajeErrorInternet/PopUp/Titulo "¡Sin conexión!"
tap MenuMeditaciones/MensajeErrorInternet/PopUp/BtnAceptar
wait 0.2
expect-text $panel/BtnAccion/Texto Descargar
quit
S

(cd "$out" && "$app" --headless --fixed-dt 0.016 --offline --data-dir "$out/data" \
  --server "http://127.0.0.1:$port" --log "$out/offline.log" --script "$out/offline.script")

grep -q -e "no network (offline)" "$out/offline.log" || { echo "the failure does not say why" >&2; exit 1; }
stop_server
if grep -Eq -e '(GET|POST) ' "$out/server.log"; then
  echo "requests reached the server while offline:" >&2
  cat "$out/server.log" >&2
  exit 1
fi
if ls "$out/data" | grep -q -e '\.mp3'; then
  echo "audio was stored while offline" >&2
  exit 1
fi
echo "offline: ok"
