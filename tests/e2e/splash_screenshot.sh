#!/usr/bin/env bash
# A screenshot of the first frames shows the splash screen: a real picture,
# the size of the window, not a blank frame.
set -euo pipefail
app=$1
out=$2/splash_screenshot
rm -rf "$out" && mkdir -p "$out"
printf 'screenshot %s\n' "$out/splash.png" > "$out/shot.script"
"$app" --headless --frames 5 --data-dir "$out/data" --script "$out/shot.script"
test -s "$out/splash.png"
# PNG signature and the default window size in the header (540 x 960).
head -c 8 "$out/splash.png" | od -An -tx1 | tr -d ' \n' | grep -q -e '^89504e470d0a1a0a$'
size=$(od -An -tu1 -j16 -N8 "$out/splash.png" | tr -s ' ' | sed 's/^ //')
[ "$size" = "0 0 2 28 0 0 3 192" ] || { echo "unexpected size bytes: $size" >&2; exit 1; }
# A blank frame compresses to almost nothing; the splash art does not.
[ "$(stat -c %s "$out/splash.png")" -gt 20000 ]
echo "splash screenshot: ok"
