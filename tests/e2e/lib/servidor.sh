# The local server for an end-to-end script, on a free loopback port.
# Source it with $server (the binary) and $out (the output folder) set, then
# call `start_server ARGS...` (ARGS go to the server); it sets pid, port and
# base. The server stops when the script ends, or earlier with stop_server.
source "$(dirname "${BASH_SOURCE[0]}")/procesos.sh"
pid=
stop_on_exit pid
stop_server() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
  fi
}

start_server() {
  "$server" --port 0 --data "$out/server-data" "$@" > "$out/server.out" 2> "$out/server.log" &
  pid=$!
  for _ in $(seq 100); do
    [ -s "$out/server.out" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "the server did not start" >&2; cat "$out/server.log" >&2; exit 1; }
    sleep 0.1
  done
  port=$(sed -n '1s/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$out/server.out")
  [ -n "$port" ] || { echo "no port in the server's first line: $(head -n 1 "$out/server.out")" >&2; exit 1; }
  base="http://127.0.0.1:$port"
}
