#!/usr/bin/env bash
# The repository's nginx configuration in front of the real server: nginx
# serves the audio from the media folder and passes /api on. Skipped when
# nginx is not installed (it is not one of the app's packages).
set -euo pipefail
build=$(dirname "$(realpath "$1")")
out=$(realpath -m "$2")/server_behind_nginx
root=$(cd "$(dirname "$0")/../.." && pwd)
nginx=$(command -v nginx || echo /usr/sbin/nginx)
source "$(dirname "${BASH_SOURCE[0]}")/lib/procesos.sh"
[[ -x $nginx ]] || skip_test "nginx is not installed"
rm -rf "$out" && mkdir -p "$out"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

"$build/velunora-server" --port 0 --data "$out/data" >"$out/server.out" 2>"$out/server.err" &
server=$!
trap 'kill $server 2>/dev/null; [[ -f $out/nginx/nginx.pid ]] && kill "$(cat "$out/nginx/nginx.pid")" 2>/dev/null; true' EXIT
for _ in $(seq 50); do grep -q -e listening "$out/server.out" && break; sleep 0.1; done
upstream=$(sed -n 's/^listening on 127.0.0.1://p' "$out/server.out")
port=$(free_port)
bash "$root/server/nginx/local-nginx" "$out/nginx" "$port" "$build/media" "$upstream"
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/api/message" && break; sleep 0.1; done

# The API through the proxy, its audio addresses naming nginx.
curl -sf "http://127.0.0.1:$port/api/message" | grep -q -e '"status":"ok"'
audio=$(curl -sf "http://127.0.0.1:$port/api/theme" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"][0]["audios"][0]["audio"])')
[[ $audio == "http://127.0.0.1:$port/media/"* ]] || { echo "audio address $audio does not name nginx"; exit 1; }

# The audio straight from the folder, whole and by range, in both address forms.
curl -sf -o "$out/track.mp3" "$audio"
name=$(basename "$(dirname "$audio")")_$(basename "$audio")
cmp "$out/track.mp3" "$build/media/$name"
curl -sf -o "$out/short.mp3" "http://127.0.0.1:$port/media/test_corta_1.mp3"
cmp "$out/short.mp3" "$build/media/test_corta_1.mp3"
[[ $(curl -s -o /dev/null -w '%{http_code}' -H 'Range: bytes=0-2' "http://127.0.0.1:$port/media/test_corta_1.mp3") == 206 ]]
code=$(curl -s -o /dev/null -w "%{http_code}" "http://127.0.0.1:$port/media/..%2f..%2fserver-data/x.mp3")
[[ $code == 400 || $code == 404 ]] || { echo "a path out of the media folder got $code"; exit 1; }
echo "nginx serves the media folder and proxies the API"
