#!/usr/bin/env bash
# The time picker in a real window with no script driving it: a script keeps
# frames coming by itself, the idle loop does not. After a drag is let go
# between two rows, the wheel must go on easing with no further input until
# it rests on a row, exactly where one notch of the mouse wheel puts it.
# A headless run first lists where each control lies; then the window, on a
# private X server (Xvfb), is clicked there.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/selector_ventana
rm -rf "$out" && mkdir -p "$out"
size=540x960
export SDL_AUDIODRIVER=dummy
export XDG_CACHE_HOME="$out/cache"
# The window opens at --size; what it keeps of its place stays in this run's folder.
export XDG_STATE_HOME="$out/state"
source "$(dirname "${BASH_SOURCE[0]}")/lib/procesos.sh"
require_tools Xvfb xdotool xwd

xvfb_pid= apid=
stop_on_exit apid xvfb_pid

# ---- the places of the controls, from a headless run on the same size ------
panel=MenuOpciones/VentanasInformativas/Ventanas/Recordatorio
cat > "$out/preparar.script" <<S
set-pref RegistroTutorial 1
wait-for MainMenu/BtnOpciones 4
dump
tap MainMenu/BtnOpciones
wait 0.5
dump
tap MenuOpciones/Ajustes/Scroll/Lista/FilaRecordatorio
wait 0.5
tap $panel/HoraRecordatorio/BtnHora
wait 0.5
dump
quit
S
"$app" --headless --fixed-dt 0.016 --size "$size" --data-dir "$out/preparar" --script "$out/preparar.script" \
  > "$out/nodos.txt" 2> "$out/preparar.log"

# The centre of a node, in window pixels, from its first active listing
# ("PATH active @X,Y WxH ...").
centre() {
  local r
  r=$(sed -n "s#^$1 active @\(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\) \([0-9]*\)x\([0-9]*\).*#\1 \2 \3 \4#p" \
    "$out/nodos.txt" | head -n 1)
  [ -n "$r" ] || { echo "no active node $1 in the listing" >&2; exit 1; }
  read -r x y w h <<<"$r"
  echo "$((x + w / 2)) $((y + h / 2))"
}
read -r opciones_x opciones_y <<<"$(centre MainMenu/BtnOpciones)"
read -r fila_x fila_y <<<"$(centre MenuOpciones/Ajustes/Scroll/Lista/FilaRecordatorio)"
read -r hora_x hora_y <<<"$(centre "$panel/HoraRecordatorio/BtnHora")"
read -r horas_x horas_y <<<"$(centre SelectorHora/Tarjeta/Horas)"
# The hours wheel's own box: what the two runs must show alike.
read -r rueda_x rueda_y rueda_w rueda_h <<<"$(sed -n 's#^SelectorHora/Tarjeta/Horas active @\([0-9]*\),\([0-9]*\) \([0-9]*\)x\([0-9]*\).*#\1 \2 \3 \4#p' "$out/nodos.txt" | head -n 1)"
# The music switch's golden fill, which only the options screen shows there.
read -r oro_x oro_y <<<"$(centre MenuOpciones/Ajustes/Scroll/Lista/FilaSonido/SliderSonido/AreaRelleno/Relleno)"

# ---- the real window -------------------------------------------------------
source "$(dirname "${BASH_SOURCE[0]}")/lib/pantalla.sh"
start_display "$size"

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep "${3:-0.6}"; }
be32() { od -An -tu4 --endian=big -j "$2" -N4 "$1" | tr -d ' '; }
# "R G B" of a pixel of a 32-bit window picture.
pixel() {
  local f=$1 x=$2 y=$3
  local off=$(( $(be32 "$f" 0) + $(be32 "$f" 76) * 12 + y * $(be32 "$f" 48) + x * 4 ))
  od -An -tu1 -j "$off" -N3 "$f" | awk '{ print $3, $2, $1 }'
}
# The pixels of a box of a window picture, row after row.
crop() {
  local f=$1 x=$2 y=$3 w=$4 h=$5 row
  local start=$(( $(be32 "$f" 0) + $(be32 "$f" 76) * 12 + x * 4 )) bpl=$(be32 "$f" 48)
  for ((row = y; row < y + h; row++)); do
    dd if="$f" iflag=skip_bytes,count_bytes skip=$((start + row * bpl)) count=$((w * 4)) status=none
  done
}
options_shown() {
  xwd -id "$wid" -silent > "$1"
  read -r r g b <<< "$(pixel "$1" "$oro_x" "$oro_y")"
  [ "$r" -gt 225 ] && [ "$g" -gt 185 ] && [ "$g" -lt 215 ] && [ "$b" -gt 85 ] && [ "$b" -lt 130 ]
}

# Opens the picker on a fresh data folder past the first-run screen, runs
# the given moves on it, lets it be, and keeps a picture of the window.
run() {
  local name=$1
  shift
  local data="$out/$name"
  mkdir -p "$data"
  printf 'set-pref RegistroTutorial 1\nquit\n' > "$data/pre.script"
  "$app" --headless --data-dir "$data/data" --script "$data/pre.script" 2>/dev/null
  "$app" --size "$size" --data-dir "$data/data" 2> "$data/log" &
  apid=$!
  wid=$(xdotool search --sync --name '^Velunora$' | head -1)
  # The options button until the options show: the splash comes first.
  local shown=
  for _ in $(seq 40); do
    click "$opciones_x" "$opciones_y" 0.8
    if options_shown "$data/opciones.xwd"; then shown=1; break; fi
  done
  [ -n "$shown" ] || { echo "selector_ventana: the options never showed" >&2; exit 1; }
  click "$fila_x" "$fila_y"
  click "$hora_x" "$hora_y"  # the picker opens at 09:00
  "$@"
  sleep 1.5                  # no input from here on
  xwd -id "$wid" -silent > "$data/window.xwd"
  kill "$apid" && wait "$apid" 2>/dev/null || true
  apid=
}

# 1.33 rows of 42 pixels down, let go between 08 and 07.
drag_between_rows() {
  xdotool mousemove --window "$wid" "$horas_x" $((horas_y - 15)) mousedown 1
  for dy in -5 5 15 25 35 41; do
    xdotool mousemove --window "$wid" "$horas_x" $((horas_y + dy))
    sleep 0.03
  done
  xdotool mouseup 1
}
one_notch_up() { xdotool mousemove --window "$wid" "$horas_x" "$horas_y" click 4; }

run arrastre drag_between_rows
run rueda one_notch_up

# Both are pictures of the open picker: the centre band of the hours, beside
# the digits, is the band's violet.
for name in arrastre rueda; do
  read -r r g b <<< "$(pixel "$out/$name/window.xwd" $((horas_x - 40)) "$horas_y")"
  if [ "$r" -lt 50 ] || [ "$r" -gt 80 ] || [ "$b" -lt 115 ] || [ "$b" -gt 150 ]; then
    echo "selector_ventana: no picker in the $name picture ($r $g $b)" >&2
    exit 1
  fi
done
for name in arrastre rueda; do
  crop "$out/$name/window.xwd" "$rueda_x" "$rueda_y" "$rueda_w" "$rueda_h" > "$out/$name/rueda.raw"
done
if ! cmp -s "$out/arrastre/rueda.raw" "$out/rueda/rueda.raw"; then
  echo "selector_ventana: the wheel let go between rows did not come to rest on one" >&2
  exit 1
fi
echo "selector_ventana: ok"
