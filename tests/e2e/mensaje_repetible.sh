#!/usr/bin/env bash
# Two scripted runs from the same fresh start draw the same angelic message
# and leave the same pictures (the README's screenshots rely on it); a `seed`
# line draws from another sequence, just as repeatably.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/mensaje_repetible
rm -rf "$out" && mkdir -p "$out"

guion() {
  cat <<S
$1
set-pref RegistroTutorial 1
set-pref NumeroPlumas 100
wait-for MainMenu/BtnMensajeAngelical 4
tap MainMenu/BtnMensajeAngelical
wait-for MensajeAngelical/CompraMensaje/Tarjeta/BtnComprar 2
wait 1
tap MensajeAngelical/CompraMensaje/Tarjeta/BtnComprar
wait 1.1
circle MensajeAngelical/Esfera/AreaToque 180 0.017 0.5
screenshot esfera.png
circle MensajeAngelical/Esfera/AreaToque 180 0.03 0.5
wait-for MensajeAngelical/VistaMensaje/Tarjeta/BtnCerrar 2
wait 1.5
screenshot mensaje.png
dump
tap MensajeAngelical/VistaMensaje/Tarjeta/BtnCerrar
wait 0.5
tap MensajeAngelical/CompraMensaje/Tarjeta/BtnComprar
wait 1.1
circle MensajeAngelical/Esfera/AreaToque 180 0.047 1
wait-for MensajeAngelical/VistaMensaje/Tarjeta/BtnCerrar 2
wait 1.5
dump
quit
S
}

# The two messages a run showed, one a line.
mensajes() {
  grep -E '^MensajeAngelical/VistaMensaje/Tarjeta/Scroll/Contenido/Mensaje active' "$1" | sed -E 's/^[^"]*//'
}

for run in uno dos otra; do
  mkdir -p "$out/$run"
  if [ "$run" = otra ]; then guion "seed 12345"; else guion "# the script's own seed"; fi > "$out/$run/guion.script"
  (cd "$out/$run" && "$app" --headless --fixed-dt 0.016 --offline --data-dir data --log "$out/$run/app.log" \
    --script "$out/$run/guion.script" > "$out/$run/listing.txt")
  mensajes "$out/$run/listing.txt" > "$out/$run/mensajes.txt"
  [ "$(wc -l < "$out/$run/mensajes.txt")" -eq 2 ] || { echo "$run: expected two messages shown" >&2; exit 1; }
done

cmp -s "$out/uno/mensajes.txt" "$out/dos/mensajes.txt" ||
  { echo "two runs drew different messages:" >&2; cat "$out/uno/mensajes.txt" "$out/dos/mensajes.txt" >&2; exit 1; }
for shot in esfera mensaje; do
  cmp -s "$out/uno/$shot.png" "$out/dos/$shot.png" || { echo "$shot.png differs between two runs" >&2; exit 1; }
done
cmp -s "$out/uno/mensajes.txt" "$out/otra/mensajes.txt" &&
  { echo "another seed drew the same two messages" >&2; exit 1; }
echo "the same messages and pictures on every run"
