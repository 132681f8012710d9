#!/usr/bin/env bash
# The options on the real binary, on a fresh data folder: the music switch
# is stored, and the reminders are switched on and set to Monday to Friday
# at 07:05 with the time picker (a drag for the hours, the mouse wheel for
# the minutes), then saved; the pending batch is listed afterwards.
# Screenshots of the options, the panel and the picker are left behind.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/opciones
rm -rf "$out" && mkdir -p "$out"

panel=MenuOpciones/VentanasInformativas/Ventanas/Recordatorio
cat > "$out/opciones.script" <<S
set-pref RegistroTutorial 1
set-pref RecordatorioActivo 0
set-pref DiasSemana "1000001"
wait-for MainMenu/BtnOpciones 4
tap MainMenu/BtnOpciones
wait-for MenuOpciones/Ajustes/Scroll/Lista/FilaSonido 2
wait 0.3
screenshot opciones.png
expect-text MenuOpciones/Ajustes/Scroll/Lista/FilaSonido/SliderSonido/Texto on
tap MenuOpciones/Ajustes/Scroll/Lista/FilaSonido/SliderSonido
wait 0.5
expect-pref Audio 0
expect-text MenuOpciones/Ajustes/Scroll/Lista/FilaSonido/SliderSonido/Texto off
screenshot sin_musica.png

tap MenuOpciones/Ajustes/Scroll/Lista/FilaRecordatorio
wait 0.4
expect-text MenuOpciones/VentanasInformativas/Titulo Recordatorio
screenshot recordatorio_apagado.png
tap $panel/Activar/SliderRecordatorio
wait 0.5
expect-pref RecordatorioActivo 1
tap $panel/DiasRecordatorio/Lunes
tap $panel/DiasRecordatorio/Martes
tap $panel/DiasRecordatorio/Miercoles
tap $panel/DiasRecordatorio/Jueves
tap $panel/DiasRecordatorio/Viernes
tap $panel/DiasRecordatorio/Sabado
tap $panel/DiasRecordatorio/Domingo
expect-text $panel/HoraRecordatorio/BtnHora/TextoHora "09:00 hrs."
tap $panel/HoraRecordatorio/BtnHora
wait-for SelectorHora/Tarjeta/BtnAceptar 1
wait 0.4
screenshot selector.png
drag SelectorHora/Tarjeta/MarcoHoras 0 HORAS 0.5
wait 0.6
wheel SelectorHora/Tarjeta/MarcoMinutos -5
wait 0.6
screenshot selector_0705.png
tap SelectorHora/Tarjeta/BtnAceptar
wait 0.2
expect-text $panel/HoraRecordatorio/BtnHora/TextoHora "07:05 hrs."
# Nothing but the switch is stored before the save.
expect-pref DiasSemana "1000001"
screenshot recordatorio.png
tap $panel/BtnGuardar
wait 0.1
expect-pref DiasSemana "0111110"
expect-pref IndiceHora 7
expect-pref IndiceMinuto 5
expect-pref RecordatorioActivo 1
quit
S

png_size() { od -An -tu1 -j16 -N8 "$1" | tr -s ' ' | sed 's/^ //'; }

for size in 540x960 1080x2340; do
  dir="$out/$size"
  mkdir -p "$dir"
  w=${size%x*} h=${size#*x}
  # Two rows of the hours wheel (84 layout units each) in pixels, and the
  # few pixels that only tell a drag from a tap.
  rows=$(( 2 * 84 * h / 1920 + 8 ))
  sed "s/ HORAS / $rows /" "$out/opciones.script" > "$dir/opciones.script"
  (cd "$dir" && "$app" --headless --fixed-dt 0.016 --size "$size" --data-dir data --script "$dir/opciones.script")
  for shot in opciones sin_musica recordatorio_apagado selector selector_0705 recordatorio; do
    test -s "$dir/$shot.png"
    [ "$(stat -c %s "$dir/$shot.png")" -gt 40000 ]
  done
  want="0 0 $((w / 256)) $((w % 256)) 0 0 $((h / 256)) $((h % 256))"
  [ "$(png_size "$dir/opciones.png")" = "$want" ] || { echo "$size: unexpected PNG size" >&2; exit 1; }
  for pair in "opciones sin_musica" "selector selector_0705" "recordatorio_apagado recordatorio"; do
    read -r a b <<< "$pair"
    if cmp -s "$dir/$a.png" "$dir/$b.png"; then echo "$size: $a and $b look the same" >&2; exit 1; fi
  done

  # The batch the save scheduled: reminders 0 to 13, Monday to Friday at 07:05.
  list="$dir/reminders.txt"
  "$app" --data-dir "$dir/data" --list-reminders > "$list"
  [ "$(wc -l < "$list")" -eq 14 ] || { echo "$size: expected 14 reminders" >&2; cat "$list" >&2; exit 1; }
  [ "$(cut -f1 "$list" | tr '\n' ' ')" = "0 1 2 3 4 5 6 7 8 9 10 11 12 13 " ] || { echo "$size: ids out of order" >&2; exit 1; }
  [ "$(grep -c -e ' 07:05' "$list")" -eq 14 ] || { echo "$size: expected every reminder at 07:05" >&2; exit 1; }
  grep -oE -e '[0-9]{4}-[0-9]{2}-[0-9]{2}' "$list" | while read -r day; do
    [ "$(date -d "$day" +%u)" -le 5 ] || { echo "$size: a reminder on $day, a weekend day" >&2; exit 1; }
  done
done
echo "opciones: ok"
