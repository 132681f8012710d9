#!/usr/bin/env bash
# A damaged preference file on the real binary: the app keeps it aside under
# a dated name, starts a fresh one, says so once in a pop-up, and what is
# set afterwards is kept by the next start, which says nothing.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/almacen_danado
rm -rf "$out" && mkdir -p "$out/data"
head -c 20000 /dev/urandom > "$out/data/preferences.db"
cp "$out/data/preferences.db" "$out/danado.orig"

cat > "$out/primera.script" <<'S'
set-pref RegistroTutorial 1
wait-for MainMenu/MensajeAlmacen/PopUp/BtnAceptar 4
wait 0.5
expect-text MainMenu/MensajeAlmacen/PopUp/Titulo "Progreso recuperado"
screenshot aviso.png
tap MainMenu/MensajeAlmacen/PopUp/BtnAceptar
wait 0.1
tap MainMenu/BtnAudio
wait 0.1
expect-pref Audio 0
quit
S
cat > "$out/segunda.script" <<'S'
wait-for MainMenu/BtnAudio 4
wait 0.5
expect-pref Audio 0
dump
quit
S

(cd "$out" && "$app" --headless --fixed-dt 0.016 --offline --data-dir data --log "$out/primera.log" \
  --script "$out/primera.script" > /dev/null)
grep -q -e "was damaged" "$out/primera.log"
aside=$(ls "$out"/data/preferences.db.damaged-* | grep -v -- '-wal$\|-shm$' | head -n 1)
cmp -s "$aside" "$out/danado.orig" || { echo "the damaged file was not kept as it was" >&2; exit 1; }
[ "$(stat -c %s "$out/aviso.png")" -gt 30000 ] || { echo "aviso.png looks empty" >&2; exit 1; }

(cd "$out" && "$app" --headless --fixed-dt 0.016 --offline --data-dir data --log "$out/segunda.log" \
  --script "$out/segunda.script" > "$out/nodos.txt")
grep -q -e '^MainMenu/MensajeAlmacen inactive' "$out/nodos.txt" || { echo "the second start told it again" >&2; exit 1; }
echo "almacen_danado: ok"
