#!/usr/bin/env bash
# The options on a tall phone (1080 x 2340) and on a small 9:16 window
# (540 x 960), from the real binary's node listing: a long window title
# keeps clear of the back button, and a pop-up keeps the side margins it has
# at 9:16 (100 layout units, 1/19.2 of the height in pixels) instead of
# reaching the screen's edges. Screenshots of both are left behind.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/pantalla_alta
rm -rf "$out" && mkdir -p "$out"

cat > "$out/pantalla.script" <<'S'
set-pref RegistroTutorial 1
wait-for MainMenu/BtnOpciones 4
tap MainMenu/BtnOpciones
wait-for MenuOpciones/Ajustes/Scroll/Lista/FilaAmigos 2
wait 0.3
tap MenuOpciones/Ajustes/Scroll/Lista/FilaAmigos
wait 0.5
expect-text MenuOpciones/VentanasInformativas/Titulo "Conectar con Facebook"
screenshot conectar.png
dump
tap MenuOpciones/VentanasInformativas/BtnRegresar
wait 0.5
# Offline, the account button answers with the error pop-up.
tap MenuOpciones/Ajustes/Scroll/Lista/FilaCuenta
wait-for MenuOpciones/MensajeError/PopUp/BtnAceptar 1
wait 0.5
screenshot error.png
dump
quit
S

# "left top width height" of a node, from the last listing that has it active.
rect() {
  grep -E "^$2 active @" "$1" | tail -n 1 | sed -E 's/^.* active @(-?[0-9]+),(-?[0-9]+) ([0-9]+)x([0-9]+).*$/\1 \2 \3 \4/'
}

for size in 1080x2340 540x960; do
  w=${size%x*}
  h=${size#*x}
  dir=$out/$size
  mkdir -p "$dir"
  (cd "$dir" && "$app" --headless --fixed-dt 0.016 --offline --size "$size" --data-dir data --log "$dir/app.log" \
    --script "$out/pantalla.script" > "$dir/listing.txt")

  read -r bx by bw bh <<< "$(rect "$dir/listing.txt" MenuOpciones/VentanasInformativas/BtnRegresar)"
  read -r tx ty tw th <<< "$(rect "$dir/listing.txt" MenuOpciones/VentanasInformativas/Titulo)"
  [ -n "$bx" ] && [ -n "$tx" ] || { echo "$size: the header is not in the listing" >&2; exit 1; }
  # The title's box (its text wraps inside it) starts right of the button.
  [ "$tx" -ge $((bx + bw)) ] || { echo "$size: the title ($tx) starts over the back button (ends at $((bx + bw)))" >&2; exit 1; }
  # And stays centred on the screen.
  [ $(( (tx + tw / 2) - w / 2 )) -le 1 ] && [ $(( w / 2 - (tx + tw / 2) )) -le 1 ] ||
    { echo "$size: the title is off centre" >&2; exit 1; }

  read -r px py pw ph <<< "$(rect "$dir/listing.txt" MenuOpciones/MensajeError/PopUp)"
  [ -n "$px" ] || { echo "$size: no pop-up in the listing" >&2; exit 1; }
  margin=$((h * 100 / 1920))
  [ "$px" -ge $((margin - 1)) ] && [ $((px + pw)) -le $((w - margin + 1)) ] ||
    { echo "$size: the pop-up spans $px..$((px + pw)) of $w pixels, closer than $margin to an edge" >&2; exit 1; }
done
echo "headers and pop-ups keep their margins"
