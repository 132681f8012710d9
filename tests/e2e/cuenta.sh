#!/usr/bin/env bash
# The social account on the real binary, against the local server, with a
# browser that plays the user: the first run signs in, gets the welcome
# feathers in the reward window, pages through the tutorial and skips; the
# next run's options show the name and the picture, a share pays once that
# day, the friends window invites, and the account is disconnected. The
# keyring (a private Secret Service) holds the token until the disconnect;
# no log, file or preference ever does.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/cuenta
here=$(dirname "$(realpath "$0")")
if [ -z "${CUENTA_LLAVERO:-}" ]; then
  CUENTA_LLAVERO=1 exec "$here/../../scripts/with-keyring" bash "$(realpath "$0")" "$@"
fi
rm -rf "$out" && mkdir -p "$out"
data="$out/data"

server="$(dirname "$app")/velunora-server"
"$server" --port 0 --data "$out/server-data" > "$out/server.out" 2> "$out/server.log" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q -e listening "$out/server.out" 2>/dev/null && break; sleep 0.05; done
base="http://$(sed -n 's/^listening on //p' "$out/server.out")"

export NAVEGADOR_REGISTRO="$out/paginas.txt"
run() {
  (cd "$out" && "$app" --headless --fixed-dt 0.016 --data-dir "$data" --server "$base" \
    --browser "$here/lib/navegador.sh" --log "$out/app.log" --script "$1" >> "$out/app.out" 2>&1) || {
    cat "$out/app.out" >&2
    exit 1
  }
}

cat > "$out/primera.script" <<'S'
wait-for RegistroTutorial/Registro/BtnFacebook 4
expect-text RegistroTutorial/Titulo Registro
wait 0.3
screenshot registro.png
tap RegistroTutorial/Registro/BtnFacebook
wait-for RegistroTutorial/VentanaMensaje/PopUp/BtnAceptar 20
wait 1.2
screenshot recompensa.png
expect-pref NumeroPlumas 20
expect-pref PrimerRegistroFB 1
expect-pref FB_ID "100001"
tap RegistroTutorial/VentanaMensaje/PopUp/BtnAceptar
wait 0.1
expect-text RegistroTutorial/Titulo Tutorial
screenshot tutorial_1.png
drag RegistroTutorial/Tutorial/Paginas -200 0 0.2
wait 0.5
screenshot tutorial_2.png
drag RegistroTutorial/Tutorial/Paginas -200 0 0.2
wait 0.5
drag RegistroTutorial/Tutorial/Paginas -200 0 0.2
wait 0.5
drag RegistroTutorial/Tutorial/Paginas -200 0 0.2
wait 0.5
screenshot tutorial_5.png
drag RegistroTutorial/Tutorial/Paginas -200 0 0.2
wait 0.5
screenshot tutorial_fin.png
expect-pref Nombre "Lucía"
expect-pref Apellido "Ferrer"
tap RegistroTutorial/BtnSaltar
wait 0.1
expect-screen MainMenu
expect-pref RegistroTutorial 1
expect-text MainMenu/Plumas/CantPlumas 20
quit
S
run "$out/primera.script"

# One page in the browser: the consent page, with PKCE and a loopback return.
[ "$(wc -l < "$out/paginas.txt")" -eq 1 ]
grep -q -e "/dialog/oauth?.*code_challenge_method=S256.*redirect_uri=http%3A%2F%2F127.0.0.1%3A" "$out/paginas.txt"
# The last pages really moved: five pages, then the end of the strip.
cmp -s "$out/tutorial_1.png" "$out/tutorial_2.png" && { echo "the tutorial did not move" >&2; exit 1; }
cmp -s "$out/tutorial_5.png" "$out/tutorial_fin.png" || { echo "the tutorial went past its last page" >&2; exit 1; }

token=$(secret-tool lookup name FB_TOKEN)
[ -n "$token" ] || { echo "the keyring holds no token" >&2; exit 1; }
secret-tool lookup name SOCIAL_SESSION | grep -qF -e "$token"
if grep -rlF -e "$token" "$out" "$data"; then echo "the token leaked into the files above" >&2; exit 1; fi
grep -q -e "registered player 1" "$out/server.log"

cat > "$out/segunda.script" <<'S'
wait-for MainMenu/BtnOpciones 5
expect-text MainMenu/Plumas/CantPlumas 20
tap MainMenu/BtnOpciones
wait-for MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta 3
wait 1.5
expect-text MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta/Nombre "Lucía Ferrer"
expect-text MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta/TxtBtnFb "Desconectarse de Facebook"
screenshot opciones.png
tap MenuOpciones/Ajustes/Scroll/Lista/OpcionCompartir
wait-for MenuOpciones/MensajePopUp/PopUp/BtnAceptar 20
wait 0.5
screenshot compartir.png
expect-pref NumeroPlumas 30
tap MenuOpciones/MensajePopUp/PopUp/BtnAceptar
wait 0.1
tap MenuOpciones/Ajustes/Scroll/Lista/OpcionCompartir
wait-for MenuOpciones/MensajePopUp/PopUp/BtnAceptar 20
expect-text MenuOpciones/MensajePopUp/PopUp/Titulo "¡Gracias por compartir!"
expect-pref NumeroPlumas 30
# A second share the same day is thanked for, with no feathers.
expect-text MenuOpciones/MensajePopUp/PopUp/Descripcion "Hoy ya recibiste tus plumas. Regresa mañana por más."
tap MenuOpciones/MensajePopUp/PopUp/BtnAceptar
wait 0.1
tap MenuOpciones/Ajustes/Scroll/Lista/FilaAmigos
wait 0.5
expect-text MenuOpciones/VentanasInformativas/Titulo Amigos
screenshot amigos.png
tap MenuOpciones/VentanasInformativas/Ventanas/Amigos/BtnInvitar
wait-for MenuOpciones/MensajePopUp/PopUp/BtnAceptar 20
expect-text MenuOpciones/MensajePopUp/PopUp/Titulo "¡Invitación enviada!"
tap MenuOpciones/MensajePopUp/PopUp/BtnAceptar
wait 0.1
tap MenuOpciones/VentanasInformativas/BtnRegresar
wait 0.5
tap MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta
wait 0.5
expect-text MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta/TxtBtnFb "Conectarse con Facebook"
expect-text MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta/Nombre ""
expect-pref NumeroPlumas 30
screenshot desconectado.png
quit
S
run "$out/segunda.script"

# Two shares and one invitation went through the browser; one share paid.
[ "$(grep -c -e '/dialog/share?' "$out/paginas.txt")" -eq 2 ]
[ "$(grep -c -e '/dialog/apprequests?' "$out/paginas.txt")" -eq 1 ]
[ "$(grep -c -e 'social: link shared' "$out/server.log")" -eq 2 ]
grep -q -e "social: invitation sent" "$out/server.log"
grep -q -e "player logged out" "$out/server.log"
grep -q -e "GET /api/user/friends 200" "$out/server.log"
# The picture was fetched for the options.
grep -q -e "GET /pictures/100001.png 200" "$out/server.log"
# Disconnected: the keyring has let go of the token, and no file ever had it.
[ -z "$(secret-tool lookup name FB_TOKEN || true)" ] || { echo "the token outlived the disconnect" >&2; exit 1; }
[ -z "$(secret-tool lookup name SOCIAL_SESSION || true)" ] || { echo "the session outlived the disconnect" >&2; exit 1; }
if grep -rlF -e "$token" "$out" "$data"; then echo "the token leaked into the files above" >&2; exit 1; fi
echo "cuenta: ok"
