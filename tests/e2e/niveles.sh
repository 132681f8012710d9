#!/usr/bin/env bash
# The levels screen on the real binary against the local server, with 700
# experience: open it from the main menu, find the current level (5) marked,
# read the pop-ups of it and of the levels on either side, scroll the road
# with a drag, find the server's level list stored without its envelope and
# go back. Screenshots of the road and of two pop-ups are left in the output
# folder for a common and a tall phone size.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/niveles
server=$(dirname "$app")/velunora-server
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$out" && mkdir -p "$out"

source "$(dirname "${BASH_SOURCE[0]}")/lib/servidor.sh"
start_server --content "$repo/content"

# The list as stored: the server's "data", compact, its members in the
# reader's (alphabetical) order, quoted for the script.
lista=$(tr -d ' \n' < "$repo/content/server/level.json" |
  sed -E 's/\{"level":([0-9]+),"experience":([0-9]+),"feather":([0-9]+)\}/{"experience":\2,"feather":\3,"level":\1}/g')
if grep -q -e '{"level"' <<< "$lista"; then echo "level.json has a row of another shape" >&2; exit 1; fi
lista=$(sed 's/"/\\"/g' <<< "$lista")
road=Niveles/Scroll/Contenedor
pop=Niveles/MensajeNivel/PopUp
fin='%\n\nSigue meditando para desbloquear nuevos niveles'

cat > "$out/niveles.script" <<S
set-pref RegistroTutorial 1
set-pref Experiencia 700
wait-for MainMenu/BtnNiveles 4
tap MainMenu/BtnNiveles
wait-for $road/Nivel4/Seleccion 2
wait-for $road/Nivel4/Angel 0.1
expect-text $road/Nivel4/TxtNumero 5
wait 0.6
screenshot 1_camino.png
dump
tap $road/Nivel4
wait 0.5
expect-text $pop/Titulo "Nivel 5"
expect-text $pop/Descripcion "Avance:\n70$fin"
expect-text $pop/Plumas/NumPlumas +8
screenshot 2_nivel_actual.png
tap $pop/BtnAceptar
wait 0.1
tap $road/Nivel3
wait 0.5
expect-text $pop/Titulo "Nivel 4"
expect-text $pop/Descripcion "Avance:\n100$fin"
tap $pop/BtnAceptar
wait 0.1
tap $road/Nivel5
wait-for $pop/Candado 0.1
wait 0.5
expect-text $pop/Titulo "Nivel 6"
expect-text $pop/Descripcion "Avance:\n0$fin"
expect-text $pop/Plumas/NumPlumas +10
screenshot 3_nivel_bloqueado.png
tap $pop/BtnAceptar
wait 0.1
drag Niveles/Scroll 0 -400 0.4
wait 0.3
screenshot 4_abajo.png
wheel Niveles/Scroll 40
wait 0.2
tap $road/Nivel19
wait 0.5
expect-text $pop/Titulo "Nivel 20"
tap $pop/BtnAceptar
wait 0.1
expect-pref VLM_DataNiveles "$lista"
tap Niveles/BtnRegresar
wait 0.1
expect-screen MainMenu
quit
S

png_size() { od -An -tu1 -j16 -N8 "$1" | tr -s ' ' | sed 's/^ //'; }

for size in 540x960 1080x2340; do
  dir="$out/$size"
  mkdir -p "$dir"
  (cd "$dir" && "$app" --headless --fixed-dt 0.016 --size "$size" --data-dir data --server "$base" \
    --log "$dir/niveles.log" --script "$out/niveles.script" > "$dir/nodos.txt")
  # Exactly one marker carries the highlight and the angel.
  [ "$(grep -c -e '^Niveles/Scroll/Contenedor/Nivel[0-9]*/Seleccion active' "$dir/nodos.txt")" = 1 ] ||
    { echo "$size: not exactly one marker highlighted" >&2; exit 1; }
  [ "$(grep -c -e '^Niveles/Scroll/Contenedor/Nivel[0-9]*/Angel active' "$dir/nodos.txt")" = 1 ] ||
    { echo "$size: not exactly one angel" >&2; exit 1; }
  grep -q -e "Nivel Actual 4" "$dir/niveles.log"
  w=${size%x*} h=${size#*x}
  want="0 0 $((w / 256)) $((w % 256)) 0 0 $((h / 256)) $((h % 256))"
  for shot in 1_camino 2_nivel_actual 3_nivel_bloqueado 4_abajo; do
    test -s "$dir/$shot.png" || { echo "$size: missing $shot.png" >&2; exit 1; }
    [ "$(png_size "$dir/$shot.png")" = "$want" ] || { echo "$size: $shot.png has an unexpected size" >&2; exit 1; }
    # A blank frame compresses to almost nothing; a finished screen does not.
    [ "$(stat -c %s "$dir/$shot.png")" -gt 20000 ] || { echo "$size: $shot.png looks empty" >&2; exit 1; }
  done
  if cmp -s "$dir/1_camino.png" "$dir/4_abajo.png"; then echo "$size: the drag did not scroll" >&2; exit 1; fi
done
echo "niveles: ok"
