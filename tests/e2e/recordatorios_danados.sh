#!/usr/bin/env bash
# A damaged pending set on the real binary: --list-reminders keeps it aside
# under a dated name and lists an empty set (status 0), and the next start
# schedules the batch of the stored settings again at once.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/recordatorios_danados
rm -rf "$out" && mkdir -p "$out"
data="$out/data"
export XDG_STATE_HOME="$out/state"

# Every day at 07:05; the run's end leaves the batch pending.
cat > "$out/ajustes.script" <<'S'
set-pref RegistroTutorial 1
set-pref DiasSemana "1111111"
set-pref IndiceHora 7
set-pref IndiceMinuto 5
wait-for MainMenu/BtnAudio 4
quit
S
"$app" --headless --fixed-dt 0.016 --offline --data-dir "$data" --script "$out/ajustes.script"
[ "$("$app" --data-dir "$data" --list-reminders | wc -l)" -eq 14 ] || { echo "expected 14 reminders" >&2; exit 1; }

head -c 20000 /dev/urandom > "$data/notifications.db"
rm -f "$data/notifications.db-wal" "$data/notifications.db-shm"
cp "$data/notifications.db" "$out/danado.orig"
"$app" --data-dir "$data" --list-reminders > "$out/lista.txt" 2> "$out/lista.err" ||
  { cat "$out/lista.err" >&2; echo "--list-reminders failed on a damaged file" >&2; exit 1; }
[ ! -s "$out/lista.txt" ] || { echo "a damaged file listed something" >&2; exit 1; }
grep -q "was damaged" "$out/lista.err" || { echo "nothing said about the damaged file" >&2; exit 1; }
aside=$(ls "$data"/notifications.db.damaged-* | grep -v -- '-wal$\|-shm$' | head -n 1)
cmp -s "$aside" "$out/danado.orig" || { echo "the damaged file was not kept as it was" >&2; exit 1; }

# The next start schedules again as soon as it is up, not only when it ends.
cat > "$out/abrir.script" <<'S'
wait-for MainMenu/BtnAudio 4
quit
S
"$app" --headless --fixed-dt 0.016 --offline --data-dir "$data" --log "$out/abrir.log" --script "$out/abrir.script"
grep -q "Recordatorios perdidos: se programan otra vez" "$out/abrir.log" ||
  { echo "the start did not schedule what was lost" >&2; exit 1; }
"$app" --data-dir "$data" --list-reminders > "$out/lista2.txt"
[ "$(wc -l < "$out/lista2.txt")" -eq 14 ] || { echo "expected 14 reminders after the start" >&2; exit 1; }
cut -f2 "$out/lista2.txt" | grep -qv ' 07:05$' && { echo "a reminder at another time" >&2; exit 1; }

# A start on a damaged file repairs it by itself too.
head -c 20000 /dev/urandom > "$data/notifications.db"
rm -f "$data/notifications.db-wal" "$data/notifications.db-shm"
"$app" --headless --fixed-dt 0.016 --offline --data-dir "$data" --log "$out/abrir2.log" --script "$out/abrir.script"
grep -q "Recordatorios perdidos: se programan otra vez" "$out/abrir2.log" ||
  { echo "a start on a damaged file did not schedule again" >&2; exit 1; }
[ "$("$app" --data-dir "$data" --list-reminders | wc -l)" -eq 14 ] || { echo "expected 14 reminders" >&2; exit 1; }
[ "$(ls "$data"/notifications.db.damaged-* | grep -cv -- '-wal$\|-shm$')" -eq 2 ] || { echo "expected two damaged files kept" >&2; exit 1; }
echo "recordatorios_danados: ok"
