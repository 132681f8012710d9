#!/usr/bin/env bash
# The practice journal on the real binary against the local server, on a
# fresh data folder: a meditation heard for more than a minute and played to
# its end (its middle skipped) and a timer sitting stopped after a minute
# both show in the journal, today, with their themes;
# the options' downloads window frees the theme's audio, which is then
# offered for download again. Screenshots of each step are left in the
# output folder.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/diario
server=$(dirname "$app")/velunora-server
rm -rf "$out" && mkdir -p "$out"
data="$out/data"

source "$(dirname "${BASH_SOURCE[0]}")/lib/servidor.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/tema_descargado.sh"
start_server

temas=MenuMeditaciones/PanelTemas
panel=MenuMeditaciones/PanelMeditaciones
player=MenuMeditaciones/Reproductor
descargas=MenuOpciones/VentanasInformativas/Ventanas/Descargas

cat > "$out/diario.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnDiario 4
tap MainMenu/BtnDiario
wait 0.3
expect-screen Diario
expect-text Diario/Resumen/Sesiones/Valor 0
expect-text Diario/Ultimas/SinSesiones "Aún no hay sesiones. Cada meditación de al menos un minuto aparecerá aquí."
screenshot 1_vacio.png
tap Diario/BtnRegresar
wait 0.3
$(tema_descargado)
tap $panel/BtnAccion
wait 0.5
tap $player/BtnPlay
# A minute and a bit heard, then the middle skipped: the rest plays to the end.
wait 62
tap $player/BtnAdelante15
tap $player/BtnAdelante15
wait-for MenuMeditaciones/VentanaLevelUp/BtnCerrar 20
wait 1
tap MenuMeditaciones/VentanaLevelUp/BtnCerrar
wait-for MenuMeditaciones/VentanaRecompensaDiaria/BtnCerrar 2
wait 1
tap MenuMeditaciones/VentanaRecompensaDiaria/BtnCerrar
wait 0.5
tap $panel/BtnRegresar
wait 0.5
# A sitting of the timer, stopped after a minute: it counts the time sat.
tap $temas/BtnTemporizador
wait 0.4
expect-screen Temporizador
tap Temporizador/PanelAjustes/BtnEmpezar
wait 61
tap Temporizador/PanelSesion/BtnTerminar
wait 0.5
expect-text Temporizador/PopUpFin/PopUp/Titulo "Sesión terminada"
tap Temporizador/PopUpFin/PopUp/BtnAceptar
wait 0.3
tap Temporizador/BtnRegresar
wait 0.3
tap $temas/BtnRegresar
wait 0.3
expect-screen MainMenu
tap MainMenu/BtnDiario
wait 0.3
expect-text Diario/Resumen/Sesiones/Valor 2
expect-text Diario/Resumen/Rachas/Actual/Valor "1 día"
expect-text Diario/Ultimas/Sesion0/Tema "Temporizador"
expect-text Diario/Ultimas/Sesion0/Duracion "1 min"
expect-text Diario/Ultimas/Sesion1/Tema "Respiración consciente"
expect-text Diario/Ultimas/Sesion1/Duracion "1 min"
screenshot 2_diario.png
tap Diario/BtnRegresar
wait 0.3
tap MainMenu/BtnOpciones
wait 0.3
tap MenuOpciones/Ajustes/Scroll/Lista/FilaDescargas
wait 0.5
expect-text $descargas/Fila0/Tema "Respiración consciente"
screenshot 3_descargas.png
tap $descargas/Fila0/BtnBorrar
tap $descargas/Fila0/BtnBorrar
wait 0.2
expect-text $descargas/Total/Valor "0 KB"
screenshot 4_borrado.png
tap MenuOpciones/VentanasInformativas/BtnRegresar
wait 0.4
tap MenuOpciones/Ajustes/BtnRegresar
wait 0.3
tap MainMenu/BtnMeditaciones
wait-for $temas/Scroll/Contenedor/Tema0 2
wait 1.5
tap $temas/Scroll/Contenedor/Tema0
wait 0.5
expect-text $panel/BtnAccion/Texto Descargar
quit
S

(cd "$out" && "$app" --headless --fixed-dt 0.016 --data-dir "$data" --server "$base" --log "$out/diario.log" \
  --script "$out/diario.script")

for shot in 1_vacio 2_diario 3_descargas 4_borrado; do
  [ "$(stat -c %s "$out/$shot.png")" -gt 30000 ] || { echo "$shot.png looks empty" >&2; exit 1; }
done
# The theme's audio is gone from the data folder; the journal stays in the file.
if ls "$data"/*.mp3* >/dev/null 2>&1; then
  echo "audio left after the delete: $(ls "$data")" >&2
  exit 1
fi
grep -q -e "Diario: " "$out/diario.log"
echo "journal: ok"
