#!/usr/bin/env bash
# The timer on the real binary, offline: open it from the themes screen,
# turn the wheel to 5 minutes, pick the ambient sound and a bell every 5
# minutes, start it, find the clock counting down, pause it (the clock
# stands) and go on, stop it, read the summary, find the choices kept, and
# see what a sitting with no end promises. Screenshots of the choices, the
# sitting and the summary are left in the output folder for a common and a
# tall phone size.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/temporizador
rm -rf "$out" && mkdir -p "$out"
t=Temporizador
a=$t/PanelAjustes
s=$t/PanelSesion

cat > "$out/temporizador.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnMeditaciones 4
tap MainMenu/BtnMeditaciones
wait-for MenuMeditaciones/PanelTemas/BtnTemporizador 3
tap MenuMeditaciones/PanelTemas/BtnTemporizador
wait 0.4
expect-screen $t
expect-text $a/TxtExperiencia "Ganarás 30 de experiencia"
wheel $a/Duracion/Rueda/MarcoMinutos 5
wait 0.6
tap $a/Sonido/BtnAmbiente
tap $a/Intervalo/BtnIntervalo5
wait 0.3
screenshot 1_ajustes.png
tap $a/BtnEmpezar
wait 2.5
expect-text $s/TxtTiempo 04:58
expect-text $s/TxtEstado "Tiempo restante"
expect-text $s/TxtDetalle "5 minutos · Sonido ambiente\nCampana cada 5 minutos"
screenshot 2_sesion.png
tap $s/BtnPausa
wait 1
expect-text $s/TxtEstado "En pausa"
expect-text $s/TxtTiempo 04:58
tap $s/BtnPausa
wait 0.2
tap $s/BtnTerminar
wait 0.5
expect-text $t/PopUpFin/PopUp/Titulo "Sesión terminada"
screenshot 3_fin.png
tap $t/PopUpFin/PopUp/BtnAceptar
wait 0.3
expect-pref VLA_TemporizadorMinutos 5
expect-pref VLA_TemporizadorAmbiente 1
expect-pref VLA_TemporizadorIntervalo 5
tap $t/BtnRegresar
wait 0.3
expect-screen MenuMeditaciones
tap MenuMeditaciones/PanelTemas/BtnTemporizador
wait 0.4
tap $a/Duracion/BtnSinLimite
wait 0.1
expect-text $a/TxtExperiencia "Ganarás 30 de experiencia si meditas 5 minutos o más"
screenshot 4_sin_limite.png
quit
S

png_size() { od -An -tu1 -j16 -N8 "$1" | tr -s ' ' | sed 's/^ //'; }

for size in 540x960 1080x2340; do
  dir="$out/$size"
  mkdir -p "$dir"
  (cd "$dir" && "$app" --headless --offline --fixed-dt 0.016 --size "$size" --data-dir data \
    --log "$dir/temporizador.log" --script "$out/temporizador.script" > "$dir/nodos.txt")
  # One bell at the start; a stop rings none.
  [ "$(grep -c -e 'Temporizador: campana' "$dir/temporizador.log")" = 1 ] ||
    { echo "$size: not exactly one bell" >&2; exit 1; }
  w=${size%x*} h=${size#*x}
  want="0 0 $((w / 256)) $((w % 256)) 0 0 $((h / 256)) $((h % 256))"
  for shot in 1_ajustes 2_sesion 3_fin 4_sin_limite; do
    test -s "$dir/$shot.png" || { echo "$size: missing $shot.png" >&2; exit 1; }
    [ "$(png_size "$dir/$shot.png")" = "$want" ] || { echo "$size: $shot.png has an unexpected size" >&2; exit 1; }
    # A blank frame compresses to almost nothing; a finished screen does not.
    [ "$(stat -c %s "$dir/$shot.png")" -gt 20000 ] || { echo "$size: $shot.png looks empty" >&2; exit 1; }
  done
done
echo "temporizador: ok"
