#!/usr/bin/env bash
# The main menu on the real binary: after the splash it shows the stored
# values, the angel answers a tap, the sound button switches the music off
# and on (and the setting is kept), and the sections open. Screenshots at a
# small, a common and a tall phone size are left in the output folder.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/main_menu
rm -rf "$out" && mkdir -p "$out"

cat > "$out/menu.script" <<'S'
set-pref RegistroTutorial 1
wait-for MainMenu/BtnAudio 4
expect-screen MainMenu
expect-text MainMenu/Plumas/CantPlumas 10
expect-text MainMenu/PanelNivel/TxtNivel 1
wait 0.5
screenshot menu.png
tap MainMenu/Angel
wait 0.45
screenshot angel.png
tap MainMenu/BtnAudio
wait 0.1
expect-pref Audio 0
screenshot sin_sonido.png
tap MainMenu/BtnNiveles
wait 0.1
expect-screen Niveles
tap Niveles/BtnRegresar
wait 0.1
expect-screen MainMenu
quit
S
cat > "$out/vuelta.script" <<'S'
wait-for MainMenu/BtnAudio 4
expect-pref Audio 0
tap MainMenu/BtnAudio
wait 0.1
expect-pref Audio 1
quit
S

png_size() { od -An -tu1 -j16 -N8 "$1" | tr -s ' ' | sed 's/^ //'; }

for size in 540x960 1080x1920 1080x2340; do
  dir="$out/$size"
  mkdir -p "$dir"
  (cd "$dir" && "$app" --headless --fixed-dt 0.016 --size "$size" --data-dir data --script "$out/menu.script")
  for shot in menu angel sin_sonido; do
    test -s "$dir/$shot.png"
    # A blank frame compresses to almost nothing; the menu does not.
    [ "$(stat -c %s "$dir/$shot.png")" -gt 50000 ]
  done
  w=${size%x*} h=${size#*x}
  want="0 0 $((w / 256)) $((w % 256)) 0 0 $((h / 256)) $((h % 256))"
  [ "$(png_size "$dir/menu.png")" = "$want" ] || { echo "$size: unexpected PNG size" >&2; exit 1; }
  # The angel moved and the sound icon changed.
  for pair in "menu angel" "angel sin_sonido"; do
    read -r a b <<< "$pair"
    if cmp -s "$dir/$a.png" "$dir/$b.png"; then echo "$size: $a and $b look the same" >&2; exit 1; fi
  done
  # The next launch finds the sound off and can switch it back on.
  (cd "$dir" && "$app" --headless --fixed-dt 0.016 --size "$size" --data-dir data --script "$out/vuelta.script")
done
echo "main menu: ok"
