#!/usr/bin/env bash
# First launch on an empty data folder: the splash leads to the first-run
# screen, skipping it opens the main menu, and the next launch goes straight
# to the main menu.
set -euo pipefail
app=$1
out=$2/first_run
rm -rf "$out" && mkdir -p "$out"
data="$out/data"

cat > "$out/primera.script" <<'S'
wait 2.5
expect-screen RegistroTutorial
tap RegistroTutorial/BtnSaltar
wait 0.1
expect-screen MainMenu
expect-pref RegistroTutorial 1
quit
S
cat > "$out/segunda.script" <<'S'
wait 2.5
expect-screen MainMenu
expect-pref RegistroTutorial 1
quit
S

"$app" --headless --fixed-dt 0.016 --data-dir "$data" --script "$out/primera.script"
"$app" --headless --fixed-dt 0.016 --data-dir "$data" --script "$out/segunda.script"

# A failed expectation must fail the run.
cat > "$out/falla.script" <<'S'
wait 0.1
expect-screen Niveles
S
if "$app" --headless --fixed-dt 0.016 --data-dir "$data" --script "$out/falla.script" 2>"$out/falla.err"; then
  echo "a failed expectation exited 0" >&2
  exit 1
fi
grep -q -e "expected" "$out/falla.err"
echo "first run: ok"
