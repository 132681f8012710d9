#!/usr/bin/env bash
# Reminders on the real binary: closing the app leaves the batch of the
# stored settings pending (--list-reminders shows it), reminders switched off
# leave nothing; and in a real window with no script, hiding the window
# schedules the batch, showing it again cancels it, and closing schedules it
# before the process ends.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/recordatorios
rm -rf "$out" && mkdir -p "$out"
data="$out/data"
# Its window's kept size and place stay in this run's folder.
export XDG_STATE_HOME="$out/state"

# Monday to Friday at 07:05.
cat > "$out/ajustes.script" <<'S'
set-pref RegistroTutorial 1
set-pref DiasSemana "0111110"
set-pref IndiceHora 7
set-pref IndiceMinuto 5
wait-for MainMenu/BtnAudio 4
pause
resume
quit
S
before=$(date +%s)
"$app" --headless --fixed-dt 0.016 --data-dir "$data" --script "$out/ajustes.script"
"$app" --data-dir "$data" --list-reminders > "$out/lista.txt"
cat "$out/lista.txt"
[ "$(wc -l < "$out/lista.txt")" -eq 14 ] || { echo "expected 14 reminders" >&2; exit 1; }
id=0
prev=0
while IFS=$'\t' read -r n when title; do
  [ "$n" = "$id" ] || { echo "ids out of order: $n, expected $id" >&2; exit 1; }
  [ "$title" = "¡Es tiempo de meditar!" ] || { echo "unexpected title: $title" >&2; exit 1; }
  [ "${when#* }" = "07:05" ] || { echo "unexpected time: $when" >&2; exit 1; }
  t=$(date -d "$when" +%s)
  [ "$t" -gt "$before" ] && [ "$t" -gt "$prev" ] || { echo "not ahead, in order: $when" >&2; exit 1; }
  day=$(date -d "$when" +%u)
  [ "$day" -le 5 ] || { echo "a weekend reminder: $when" >&2; exit 1; }
  prev=$t
  id=$((id + 1))
done < "$out/lista.txt"

# Switched off: the next close cancels them all.
cat > "$out/apagado.script" <<'S'
set-pref RecordatorioActivo 0
wait-for MainMenu/BtnAudio 4
quit
S
"$app" --headless --fixed-dt 0.016 --data-dir "$data" --script "$out/apagado.script"
[ -z "$("$app" --data-dir "$data" --list-reminders)" ] || { echo "reminders left while off" >&2; exit 1; }

# A real window, no script: the pause comes from the window itself.
source "$(dirname "${BASH_SOURCE[0]}")/lib/procesos.sh"
require_tools Xvfb xdotool
win_data="$out/ventana"
cat > "$out/prender.script" <<'S'
set-pref RegistroTutorial 1
quit
S
"$app" --headless --fixed-dt 0.016 --data-dir "$win_data" --script "$out/prender.script"

exec 3< <(Xvfb -displayfd 1 -nolisten tcp -screen 0 720x1280x24 2>/dev/null)
xvfb_pid=$!
read -r display <&3
export DISPLAY=:$display
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  # The agent the window's app started ends when its folder goes.
  agent=$(cat "$win_data/reminders.lock" 2>/dev/null || true)
  rm -rf "$win_data"
  if [ -n "$agent" ]; then
    for _ in $(seq 50); do kill -0 "$agent" 2>/dev/null || break; sleep 0.1; done
    kill "$agent" 2>/dev/null || true
  fi
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

count() { grep -c -e "Creando Notificaciones" "$out/ventana.log" || true; }
pending() { "$app" --data-dir "$win_data" --list-reminders | wc -l; }
wait_until() {  # wait_until SECONDS 'CONDITION': until the condition holds
  local limit=$1
  for _ in $(seq $((limit * 10))); do eval "$2" && return 0; sleep 0.1; done
  return 1
}

# This run starts the agent as a user's would; cleanup() ends it.
VELUNORA_REMINDER_AGENT=1 "$app" --data-dir "$win_data" --log "$out/ventana.log" --size 360x640 2>/dev/null &
app_pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Velunora$' | head -n 1)
wait_until 10 'grep -q -e "Canales de notificaciones creados" "$out/ventana.log"'
[ "$(count)" -eq 0 ]

xdotool windowunmap "$window"
wait_until 10 '[ "$(pending)" -eq 14 ]' || { echo "hiding the window did not schedule" >&2; exit 1; }
wait_until 10 '[ -s "$win_data/reminders.lock" ]' || { echo "no reminder agent started" >&2; exit 1; }
[ "$(count)" -eq 1 ]
xdotool windowmap "$window"
wait_until 10 '[ "$(pending)" -eq 0 ]' || { echo "showing the window did not cancel" >&2; exit 1; }

kill -TERM "$app_pid"
wait "$app_pid"
app_pid=
[ "$(count)" -eq 2 ] || { echo "closing did not schedule" >&2; exit 1; }
[ "$(pending)" -eq 14 ]
echo "recordatorios: ok"
