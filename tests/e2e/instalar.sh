#!/usr/bin/env bash
# `make install`'s step: the menu entry, the icon and the description land
# under the prefix, the reminders' login entry under $XDG_CONFIG_HOME, each
# accepted by the desktop's validators; the entry starts this build's binary;
# `make uninstall`'s step takes all of it away again.
set -euo pipefail
app=$(realpath "$1")
out=$(realpath -m "$2")/instalar
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$out" && mkdir -p "$out"

export XDG_CONFIG_HOME="$out/config"
bash "$repo/scripts/install" "$out/prefijo" "$(dirname "$app")" "$out/datos propios" > "$out/install.log"
entry="$out/prefijo/share/applications/velunora.desktop"
icon="$out/prefijo/share/icons/hicolor/scalable/apps/velunora.svg"
[ -f "$entry" ] || { echo "no menu entry at $entry" >&2; exit 1; }
cmp -s "$icon" "$repo/content/img/logo.svg" || { echo "the icon is not the app's logo" >&2; exit 1; }
grep -qx -e "Exec=\"$app\" --data-dir \"$out/datos propios\"" "$entry" || { echo "the entry does not start $app:" >&2; cat "$entry" >&2; exit 1; }
grep -qx -e 'Icon=velunora' "$entry" || { echo "the entry names another icon" >&2; exit 1; }
grep -qx -e 'Type=Application' "$entry"

# The app starts from the entry's command line.
exec_line=$(sed -n 's/^Exec="\([^"]*\)".*$/\1/p' "$entry")
"$exec_line" --headless --frames 2 --data-dir "$out/data" --offline > "$out/app.out" 2> "$out/app.err" \
  || { echo "the entry's program did not run" >&2; cat "$out/app.err" >&2; exit 1; }

# The reminders come after a login, on the same data folder.
login="$out/config/autostart/velunora-recordatorios.desktop"
agent=$(dirname "$app")/velunora-recordatorios
grep -qx -e "Exec=\"$agent\" --data-dir \"$out/datos propios\"" "$login" \
  || { echo "no login entry for the agent on the data folder:" >&2; cat "$login" >&2; exit 1; }
metainfo="$out/prefijo/share/metainfo/org.velunora.Velunora.metainfo.xml"
desktop-file-validate "$entry" "$login" > "$out/validate.log" 2>&1 \
  || { echo "the entries are not valid:" >&2; cat "$out/validate.log" >&2; exit 1; }
if grep -q -e 'hint:' "$out/validate.log"; then cat "$out/validate.log" >&2; exit 1; fi
for e in "$entry" "$login"; do grep -q -e '^Name\[es\]=' "$e" || { echo "$e has no Spanish name" >&2; exit 1; }; done
appstreamcli validate --no-net "$metainfo" > "$out/appstream.log" 2>&1 \
  || { echo "the description is not valid:" >&2; cat "$out/appstream.log" >&2; exit 1; }
grep -q -e '<launchable type="desktop-id">velunora.desktop</launchable>' "$metainfo"

bash "$repo/scripts/uninstall" "$out/prefijo" > "$out/uninstall.log"
left=$(find "$out/prefijo" "$out/config" -type f ! -name mimeinfo.cache)
[ -z "$left" ] || { echo "uninstall left behind:" >&2; echo "$left" >&2; exit 1; }
echo "ok"
