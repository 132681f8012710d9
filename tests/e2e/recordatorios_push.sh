#!/usr/bin/env bash
# Reminders for a closed web app, end to end: the real server on loopback
# sends Web Push messages to a stand-in push service (lib/servicio_push.py),
# which checks the VAPID signature against /api/push/key and decrypts each
# message on its own. The server's clock is moved through /test/clock: the
# reminder comes at its time in the subscription's UTC offset (here one
# that moves it past midnight), with the app's texts; the next one is then
# the following listed weekday; a push service answering 410 has its
# subscription dropped, and DELETE drops the other.
set -euo pipefail
build=$(dirname "$(realpath "$1")")
out=$(realpath -m "$2")/recordatorios_push
lib="$(dirname "${BASH_SOURCE[0]}")/lib"
server="$build/velunora-server"
source "$lib/servidor.sh"
python3 -c 'import cryptography' 2>/dev/null || { echo "python3-cryptography is missing (scripts/setup installs it)" >&2; exit 1; }
rm -rf "$out" && mkdir -p "$out/push"
fail() { echo "FAIL: $*" >&2; echo "--- server log" >&2; cat "$out/server.log" >&2; exit 1; }
json() { python3 -c "import json,sys; d=json.load(sys.stdin); print($1)"; }

start_server --test-endpoints
key=$(curl -sf "$base/api/push/key" | json 'd["publicKey"]')
[ "${#key}" -eq 87 ] || fail "the public key is not 65 bytes in base64url: $key"
[ "$(stat -c %a "$out/server-data/push-key.pem")" = 600 ] || fail "the key file is not 0600"
grep -q -e 'PRIVATE' "$out/server.log" && fail "the log shows the private key"

python3 "$lib/servicio_push.py" "$base" "$out/push" lunes gone &
push_pid=$!
stop_on_exit push_pid
for _ in $(seq 100); do [ -s "$out/push/port" ] && break; sleep 0.1; done
[ -s "$out/push/port" ] || fail "the push service did not start"

# Monday 2030-01-07, 20:00 UTC: 15:00 in UTC-5.
curl -sf -X PUT "$base/test/clock" -d '{"now": 1894046400}' > /dev/null
put() {  # SUBSCRIPTION_NAME REMINDERS_JSON
  curl -s -o "$out/put.json" -w '%{http_code}' -X PUT "$base/api/push/subscription" \
    -H 'Content-Type: application/json' -d "{\"subscription\": $(cat "$out/push/$1.json"), \"reminders\": $2}"
}
# Mondays and Thursdays at 21:30 in UTC-5: Tuesday 02:30 UTC.
[ "$(put lunes '{"days": [1, 4], "hour": 21, "minute": 30, "utcOffsetMinutes": -300}')" = 200 ] ||
  fail "PUT refused: $(cat "$out/put.json")"
next=$(json 'd["data"]["nextReminder"]' < "$out/put.json")
[ "$next" = 1894069800 ] || fail "next reminder $(date -u -d "@$next"), expected Tue 2030-01-08 02:30 UTC"
[ "$(put gone '{"days": [1], "hour": 21, "minute": 30, "utcOffsetMinutes": -300}')" = 200 ] || fail "PUT refused"
# A plain-http endpoint elsewhere is refused, even with the test switch.
code=$(curl -s -o /dev/null -w '%{http_code}' -X PUT "$base/api/push/subscription" -H 'Content-Type: application/json' \
  -d "{\"subscription\": $(sed 's|http://127.0.0.1|http://example.org|' "$out/push/lunes.json"), \"reminders\": {\"days\": [1], \"hour\": 9, \"minute\": 0, \"utcOffsetMinutes\": 0}}")
[ "$code" = 400 ] || fail "a plain-http endpoint got $code"

# A minute early nothing comes.
curl -sf -X PUT "$base/test/clock" -d "{\"now\": $((next - 60))}" > /dev/null
sleep 1.5
[ ! -s "$out/push/messages.jsonl" ] || fail "a message came early: $(cat "$out/push/messages.jsonl")"

curl -sf -X PUT "$base/test/clock" -d "{\"now\": $next}" > /dev/null
for _ in $(seq 100); do [ "$(wc -l < "$out/push/messages.jsonl" 2>/dev/null || echo 0)" -ge 2 ] && break; sleep 0.1; done
cat "$out/push/messages.jsonl"
python3 - "$out/push/messages.jsonl" <<'PY' || fail "the messages are not the reminder"
import json, sys
got = {}
for line in open(sys.argv[1]):
    m = json.loads(line)
    assert "error" not in m, m
    got[m["name"]] = m
assert set(got) == {"lunes", "gone"}, got
for m in got.values():
    p = m["payload"]
    assert p["title"] == "¡Es tiempo de meditar!", p
    assert p["body"] == "Tus Ángeles esperan por ti.", p
    assert p["icon"], p
    assert 0 < m["ttl"] <= 86400, m
PY

# The next reminder is Thursday's; the subscription answered with 410 is gone.
for _ in $(seq 50); do
  list=$(curl -sf "$base/test/push")
  [ "$(echo "$list" | json 'len(d["data"])')" = 1 ] && break
  sleep 0.1
done
[ "$(echo "$list" | json 'd["data"][0]["endpoint"].rsplit("/", 1)[1]')" = lunes ] || fail "left: $list"
[ "$(echo "$list" | json 'd["data"][0]["nextReminder"]')" = $((1894069800 + 3 * 86400)) ] ||
  fail "next after Monday's: $list, expected Fri 2030-01-11 02:30 UTC"

endpoint=$(json 'd["endpoint"]' < "$out/push/lunes.json")
curl -sf -X DELETE "$base/api/push/subscription" -H 'Content-Type: application/json' \
  -d "{\"endpoint\": \"$endpoint\"}" | grep -q -e '"removed":true' || fail "DELETE did not remove it"
[ "$(curl -sf "$base/test/push" | json 'len(d["data"])')" = 0 ] || fail "a subscription is left"
# Once dropped, its times come and go with no message.
curl -sf -X PUT "$base/test/clock" -d "{\"now\": $((1894069800 + 3 * 86400))}" > /dev/null
sleep 1.5
[ "$(wc -l < "$out/push/messages.jsonl")" -eq 2 ] || fail "a message after DELETE"
echo "ok"
