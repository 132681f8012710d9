#!/usr/bin/env bash
# A browser for end-to-end runs that plays the user: given the address of a
# page of the social network, it fetches it, submits the form whose button
# reads $NAVEGADOR_BOTON (the first form when unset) and follows the answer
# back to the app's loopback address. Each address it was given is appended
# to $NAVEGADOR_REGISTRO when set.
set -euo pipefail
url=$1
[ -n "${NAVEGADOR_REGISTRO:-}" ] && printf '%s\n' "$url" >> "$NAVEGADOR_REGISTRO"
base=$(printf '%s' "$url" | sed -E 's#^(https?://[^/]+).*#\1#')

unescape() { sed -e 's/&quot;/"/g' -e "s/&#39;/'/g" -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\&/g'; }

page=$(curl -sS --max-time 10 "$url")
forms=$(printf '%s' "$page" | sed -e 's/<form/\n<form/g' -e 's#</form>#</form>\n#g' | grep -e '^<form' || true)
if [ -n "${NAVEGADOR_BOTON:-}" ]; then
  form=$(printf '%s\n' "$forms" | grep -F -e ">$NAVEGADOR_BOTON</button>" | head -n 1 || true)
else
  form=$(printf '%s\n' "$forms" | head -n 1)
fi
[ -n "$form" ] || { echo "navegador: no form to submit on $base" >&2; exit 1; }
action=$(printf '%s' "$form" | sed -E 's/.*action="([^"]*)".*/\1/')

args=()
while IFS= read -r input; do
  name=$(printf '%s' "$input" | sed -E 's/.*name="([^"]*)".*/\1/')
  value=$(printf '%s' "$input" | sed -E 's/.*value="([^"]*)".*/\1/' | unescape)
  args+=(--data-urlencode "$name=$value")
done < <(printf '%s' "$form" | grep -o -e '<input type="hidden" name="[^"]*" value="[^"]*">')

back=$(curl -sS --max-time 10 -o /dev/null -w '%{redirect_url}' "${args[@]}" "$base$action")
[ -n "$back" ] || { echo "navegador: the page did not send us back" >&2; exit 1; }
curl -sS --max-time 10 -o /dev/null "$back"
