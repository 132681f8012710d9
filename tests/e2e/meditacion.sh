#!/usr/bin/env bash
# The road of a meditation on the real binary against the local server, on a
# fresh data folder: open the meditations, open a theme, download its audio,
# play a short meditation to its end on the real audio library, see the
# rewards and find them stored. Then, with the server gone, a download fails
# with the error dialog and the app goes on. Screenshots of every step are
# left in the output folder.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/meditacion
server=$(dirname "$app")/velunora-server
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$out" && mkdir -p "$out"
data="$out/data"

# The server's own lists, with every meditation's audio on the 2-second test
# track, so a meditation can be played to its end in a test run.
mkdir -p "$out/contenido/server"
cp "$repo/content/server/level.json" "$repo/content/server/message.json" "$out/contenido/server/"
sed -E 's#\{servidor\}/media/[0-9]+/[0-9]+\.mp3#{servidor}/media/test_corta_1.mp3#g' \
  "$repo/content/server/theme.json" > "$out/contenido/server/theme.json"
if grep -Eq -e '/media/[0-9]+/' "$out/contenido/server/theme.json"; then
  echo "a meditation kept its long track" >&2
  exit 1
fi

source "$(dirname "${BASH_SOURCE[0]}")/lib/servidor.sh"
start_server --content "$out/contenido"

temas=MenuMeditaciones/PanelTemas
panel=MenuMeditaciones/PanelMeditaciones
player=MenuMeditaciones/Reproductor
levelup=MenuMeditaciones/VentanaLevelUp
diaria=MenuMeditaciones/VentanaRecompensaDiaria

cat > "$out/camino.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnMeditaciones 4
tap MainMenu/BtnMeditaciones
wait-for $temas/Scroll/Contenedor/Tema0 2
# The theme sync ends and the list shows the server's themes.
wait 1.5
screenshot 1_temas.png
tap $temas/Scroll/Contenedor/Tema0
wait 0.5
expect-text $panel/BtnAccion/Texto Descargar
screenshot 2_tema.png
tap $panel/BtnAccion
wait-for $panel/MenuDescarga/BtnAceptar 20
expect-text $panel/MenuDescarga/TxtContador "Descargando... 5/5"
screenshot 3_descarga.png
tap $panel/MenuDescarga/BtnAceptar
wait 0.3
expect-text $panel/BtnAccion/Texto Empezar
screenshot 4_descargado.png
tap $panel/BtnAccion
wait 0.5
expect-text $player/TxtTiempo 00:02
screenshot 5_reproductor.png
tap $player/BtnPlay
wait 1
screenshot 6_tocando.png
# The track ends by itself; the rewards follow.
wait-for $levelup/BtnCerrar 10
expect-text $levelup/PopUp/Titulo "¡Nivel 2 alcanzado!"
expect-text $levelup/PopUp/Plumas/TxtCantidadPlumas +5
wait 1.2
screenshot 7_nivel.png
expect-pref Experiencia 100
expect-pref VLA_Meditacion_Completado11 1
expect-pref VLA_Meditacion_Desbloqueado12 1
expect-pref NumeroPlumas 15
tap $levelup/BtnCerrar
wait-for $diaria/BtnIrMensajes 2
wait 1.2
screenshot 8_recompensa.png
tap $diaria/BtnIrMensajes
wait 0.2
expect-screen MensajeAngelical
quit
S

cat > "$out/sin_servidor.script" <<S
wait-for MainMenu/BtnMeditaciones 4
tap MainMenu/BtnMeditaciones
wait-for $temas/Scroll/Contenedor/Tema1 2
# The theme request fails at once; the busy indicator must not stay.
wait 1.5
tap $temas/Scroll/Contenedor/Tema1
wait 0.5
expect-text $panel/BtnAccion/Texto Descargar
tap $panel/BtnAccion
wait-for MenuMeditaciones/MensajeErrorInternet/PopUp/BtnAceptar 10
expect-text MenuMeditaciones/MensajeErrorInternet/PopUp/Titulo "¡Sin conexión!"
expect-text MenuMeditaciones/MensajeErrorInternet/PopUp/Descripcion "No se puede conectar con el servidor. Revise su conexión e inténtelo nuevamente."
wait 0.8
screenshot 9_error.png
tap MenuMeditaciones/MensajeErrorInternet/PopUp/BtnAceptar
wait 0.2
expect-text $panel/BtnAccion/Texto Descargar
tap $panel/BtnRegresar
wait 0.4
tap $temas/Scroll/Contenedor/Tema0
wait 0.5
expect-text $panel/BtnAccion/Texto Empezar
screenshot 10_sin_servidor.png
tap $panel/BtnRegresar
wait 0.4
tap $temas/BtnRegresar
wait 0.2
expect-screen MainMenu
quit
S

run() {
  (cd "$out" && "$app" --headless --fixed-dt 0.016 --data-dir "$data" --server "$base" --log "$out/$1.log" \
    --script "$out/$1.script")
}

run camino
stop_server
run sin_servidor

for shot in 1_temas 2_tema 3_descarga 4_descargado 5_reproductor 6_tocando 7_nivel 8_recompensa 9_error 10_sin_servidor; do
  test -s "$out/$shot.png" || { echo "missing $shot.png" >&2; exit 1; }
  # A blank frame compresses to almost nothing; a finished screen does not.
  [ "$(stat -c %s "$out/$shot.png")" -gt 30000 ] || { echo "$shot.png looks empty" >&2; exit 1; }
done
# The track was played by the real audio library, to its end.
grep -q -e "OnTerminarReproduccion" "$out/camino.log"
echo "meditation: ok"
