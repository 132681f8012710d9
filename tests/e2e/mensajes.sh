#!/usr/bin/env bash
# The angelic messages on the real binary against the local server, on a
# fresh data folder: with 10 feathers open the messages from the main menu,
# buy one (the balance stored at 0), wind the sphere with a finger until the
# message shows, read it to its end, close it and go back; with 9 feathers
# the no-feathers dialog shows and nothing is charged. The server offers a
# single long message, so what shows proves the sync. Screenshots are left in
# the output folder.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/mensajes
server=$(dirname "$app")/velunora-server
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$out" && mkdir -p "$out/contenido/server"
data="$out/data"

mensaje='Cuando sientas que el día se te hace largo, haz conmigo este pequeño ejercicio. Inhala contando hasta cuatro, como si olieras una flor. Sostén el aire un instante, sin esfuerzo. Exhala despacio contando hasta seis, como si apagaras una vela sin prisa. Repítelo tres veces. Notarás que el corazón baja el ritmo y que los pensamientos se ordenan solos. No es magia: es tu cuerpo recordando que está a salvo. Y lo está, porque yo te cuido.'
grep -qF -e "$mensaje" "$repo/content/server/message.json" || { echo "the message is not the server's any more" >&2; exit 1; }
cp "$repo/content/server/theme.json" "$repo/content/server/level.json" "$out/contenido/server/"
printf '[{"id": 41, "message": "%s"}]\n' "$mensaje" > "$out/contenido/server/message.json"

source "$(dirname "${BASH_SOURCE[0]}")/lib/servidor.sh"
start_server --content "$out/contenido"

m=MensajeAngelical
texto=$m/VistaMensaje/Tarjeta/Scroll/Contenido/Mensaje

cat > "$out/con_plumas.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnMensajeAngelical 4
tap MainMenu/BtnMensajeAngelical
wait-for $m/CompraMensaje/Tarjeta/BtnComprar 2
# The sync ends and its indicator goes.
wait 1.5
expect-text $m/Plumas/TextoPlumas 10
expect-text $m/CompraMensaje/Tarjeta/Precio/TextoPrecio 10
screenshot 1_compra.png
tap $m/CompraMensaje/Tarjeta/BtnComprar
expect-pref NumeroPlumas 0
expect-text $m/Plumas/TextoPlumas 0
wait-for $m/Esfera/AreaToque 1
expect-text $m/Esfera/TituloEsfera "Gira la esfera 7 veces"
expect-text $m/Esfera/Contador/TextoVueltas 0/7
wait 1.1
# About six degrees of finger make three turns of the sphere.
circle $m/Esfera/AreaToque 180 0.017 0.5
expect-text $m/Esfera/Contador/TextoVueltas 3/7
screenshot 2_esfera.png
circle $m/Esfera/AreaToque 180 0.03 0.5
wait-for $m/VistaMensaje/Tarjeta/BtnCerrar 2
expect-text $texto "$mensaje"
expect-pref VLA_MensajesAngelicales "[{\"id\":41,\"mensaje\":\"$mensaje\"}]"
wait 1.5
screenshot 3_mensaje.png
# Long enough to scroll: read it to the end.
drag $m/VistaMensaje/Tarjeta/Scroll 0 -400 0.5
wait 0.2
screenshot 4_mensaje_final.png
tap $m/VistaMensaje/Tarjeta/BtnCerrar
wait-for $m/CompraMensaje/Tarjeta/BtnComprar 1
tap $m/BtnRegresar
wait 0.2
expect-screen MainMenu
expect-pref NumeroPlumas 0
quit
S

cat > "$out/sin_plumas.script" <<S
set-pref NumeroPlumas 9
wait-for MainMenu/BtnMensajeAngelical 4
tap MainMenu/BtnMensajeAngelical
wait-for $m/CompraMensaje/Tarjeta/BtnComprar 2
expect-text $m/Plumas/TextoPlumas 9
tap $m/CompraMensaje/Tarjeta/BtnComprar
wait-for $m/PopUpNoPlumas/PopUp/BtnAceptar 1
expect-text $m/PopUpNoPlumas/PopUp/Titulo "¡Te faltan plumas!"
wait 0.5
screenshot 5_sin_plumas.png
expect-pref NumeroPlumas 9
tap $m/PopUpNoPlumas/PopUp/BtnAceptar
wait 0.2
expect-text $m/Plumas/TextoPlumas 9
tap $m/BtnRegresar
wait 0.2
expect-screen MainMenu
quit
S

run() {
  (cd "$out" && "$app" --headless --fixed-dt 0.016 --data-dir "$data" --server "$base" --log "$out/$1.log" \
    --script "$out/$1.script")
}

run con_plumas
run sin_plumas

for shot in 1_compra 2_esfera 3_mensaje 4_mensaje_final 5_sin_plumas; do
  test -s "$out/$shot.png" || { echo "missing $shot.png" >&2; exit 1; }
  # A blank frame compresses to almost nothing; a finished screen does not.
  [ "$(stat -c %s "$out/$shot.png")" -gt 30000 ] || { echo "$shot.png looks empty" >&2; exit 1; }
done
# The sphere counted its turns under the finger.
[ "$(grep -c -e ' GGiro$' "$out/con_plumas.log")" -eq 7 ] || { echo "expected 7 counted turns" >&2; exit 1; }
echo "messages: ok"
