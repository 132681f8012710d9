#!/usr/bin/env bash
# `make install`'s step: the menu entry and the icon land under the prefix,
# and the entry starts this build's binary.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/instalar
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$out" && mkdir -p "$out"

bash "$repo/scripts/install" "$out/prefijo" "$(dirname "$app")" > "$out/install.log"
entry="$out/prefijo/share/applications/velunora.desktop"
icon="$out/prefijo/share/icons/hicolor/scalable/apps/velunora.svg"
[ -f "$entry" ] || { echo "no menu entry at $entry" >&2; exit 1; }
cmp -s "$icon" "$repo/content/img/logo.svg" || { echo "the icon is not the app's logo" >&2; exit 1; }
grep -qx -e "Exec=\"$app\"" "$entry" || { echo "the entry does not start $app:" >&2; cat "$entry" >&2; exit 1; }
grep -qx -e 'Icon=velunora' "$entry" || { echo "the entry names another icon" >&2; exit 1; }
grep -qx -e 'Type=Application' "$entry"

# The app starts from the entry's command line.
exec_line=$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$entry")
"$exec_line" --headless --frames 2 --data-dir "$out/data" --offline > "$out/app.out" 2> "$out/app.err" \
  || { echo "the entry's program did not run" >&2; cat "$out/app.err" >&2; exit 1; }
echo "ok"
