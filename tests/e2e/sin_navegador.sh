#!/usr/bin/env bash
# With no browser to show its pages (a browser command that exits with an
# error, as xdg-open does when it finds none), every way out to the browser
# says so instead of nothing: the first-run sign-in, the options' sign-in
# and "Calificar la app". No feathers are paid and the screens stay usable.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/sin_navegador
rm -rf "$out" && mkdir -p "$out"

cat > "$out/sin_navegador.script" <<'S'
wait-for RegistroTutorial/Registro/BtnFacebook 4
tap RegistroTutorial/Registro/BtnFacebook
wait-for RegistroTutorial/MensajeNavegador/PopUp/BtnAceptar 20
expect-text RegistroTutorial/MensajeNavegador/PopUp/Titulo "No se pudo abrir el navegador"
wait 0.5
screenshot registro_sin_navegador.png
dump
tap RegistroTutorial/MensajeNavegador/PopUp/BtnAceptar
expect-text RegistroTutorial/Titulo Registro
tap RegistroTutorial/BtnSaltar
wait-for MainMenu/BtnOpciones 4
expect-text MainMenu/Plumas/CantPlumas 10
tap MainMenu/BtnOpciones
wait-for MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta 3
tap MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta
wait-for MenuOpciones/MensajeNavegador/PopUp/BtnAceptar 20
expect-text MenuOpciones/MensajeNavegador/PopUp/Titulo "No se pudo abrir el navegador"
tap MenuOpciones/MensajeNavegador/PopUp/BtnAceptar
expect-text MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta/TxtBtnFb "Conectarse con Facebook"
tap MenuOpciones/Ajustes/Scroll/Lista/FilaCalificar
wait-for MenuOpciones/MensajeNavegador/PopUp/BtnAceptar 20
wait 0.5
screenshot calificar_sin_navegador.png
dump
tap MenuOpciones/MensajeNavegador/PopUp/BtnAceptar
tap MenuOpciones/Ajustes/BtnRegresar
wait-for MainMenu/BtnOpciones 4
expect-text MainMenu/Plumas/CantPlumas 10
quit
S

# Nothing answers on the discard port: no server is needed for any of this.
(cd "$out" && "$app" --headless --fixed-dt 0.016 --data-dir "$out/data" --server http://127.0.0.1:9 \
  --browser /bin/false --log "$out/app.log" --script "$out/sin_navegador.script" > "$out/app.out" 2>&1) || {
  cat "$out/app.out" >&2
  exit 1
}
# The dumps show the message on each screen, and the log says which browser gave up.
[ "$(grep -c -e 'MensajeNavegador/PopUp/Titulo.*No se pudo abrir el navegador' "$out/app.out")" -eq 2 ]
grep -q -e "/bin/false" "$out/app.log"
echo "sin_navegador: ok"
