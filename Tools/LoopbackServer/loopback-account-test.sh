#!/usr/bin/env bash
# Starts the loopback server on the connection scenario and asks its account server (HTTP) for the
# login answer and the version document with curl: the envelope carries the fixture's data, the
# text is the fixture's (a server list's "{game-server}" the game server's address), a text scripted with an error status answers with it, and each request
# prints its traffic line. Then, on a scenario of content files, the content server: a file by its
# path (the query ignored), 404 for a path without one and for one that leaves the content form.
set -euo pipefail
. "$(dirname "$0")/await-line.sh"
server="$1"
scenario="$2"
work="$(mktemp -d)"
trap 'kill_child "${pid:-}"; rm -rf "$work"' EXIT

"$server" --scenario "$scenario" --requests 3 >"$work/out" &
pid=$!
await_line "$work/out" "^account server on" "$pid" || true
base="$(sed -n 's/^account server on \(http:\/\/127\.0\.0\.1:[0-9]*\/account\)$/\1/p' "$work/out")"
[ -n "$base" ] || { echo "no account server address printed"; cat "$work/out"; exit 1; }

curl -sS --max-time 25 --data 's=operation%3Dlogin%26loginId%3Dme' "$base/api" >"$work/login"
grep -q '^{"code":0,"message":"","data":{' "$work/login" || { echo "not an envelope"; cat "$work/login"; exit 1; }
grep -q '"token":"token-7"' "$work/login" || { echo "not the fixture's answer"; cat "$work/login"; exit 1; }
# The server list names the game server the program listens on.
port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/out")"
grep -qF "\\\"address\\\":\\\"127.0.0.1:$port\\\"" "$work/login" || { echo "no game server address $port"; cat "$work/login"; exit 1; }
curl -sS --max-time 25 "$base/text/version?t=1" >"$work/version"
grep -q '"required_version":"1.9.9"' "$work/version" || { echo "not the version document"; cat "$work/version"; exit 1; }
status="$(curl -s --max-time 25 -o /dev/null -w '%{http_code}' "$base/text/terms?t=1")"
[ "$status" = 404 ] || { echo "terms answered $status"; exit 1; }
wait "$pid"
pid=
for line in "request account 101" "request text version" "request text terms"; do
  grep -qx "$line" "$work/out" || { echo "no line '$line'"; cat "$work/out"; exit 1; }
done

printf '%s\n' '[{"id":1}]' >"$work/list.json"
printf '%s\n' "content notices/notice_list_en.json list.json" >"$work/content.scenario"
# Emptied before the second server starts, or the wait below reads the first one's address.
: >"$work/out"
"$server" --scenario "$work/content.scenario" --requests 3 >"$work/out" &
pid=$!
await_line "$work/out" "^content server on" "$pid" || true
content="$(sed -n 's/^content server on \(http:\/\/127\.0\.0\.1:[0-9]*\/content\)$/\1/p' "$work/out")"
[ -n "$content" ] || { echo "no content server address printed"; cat "$work/out"; exit 1; }
curl -sS --max-time 25 "$content/notices/notice_list_en.json?t=20270101000000" >"$work/list"
cmp -s "$work/list" "$work/list.json" || { echo "not the content file"; cat "$work/list"; exit 1; }
for path in notices/notice_list_ja.json notices/..%2f..%2fetc/passwd; do
  status="$(curl -s --max-time 25 -o /dev/null -w '%{http_code}' "$content/$path")"
  [ "$status" = 404 ] || { echo "$path answered $status"; exit 1; }
done
wait "$pid"
pid=
for line in "request content notices/notice_list_en.json" "request content notices/notice_list_ja.json" \
  "request content (refused path)"; do
  grep -qx "$line" "$work/out" || { echo "no line '$line'"; cat "$work/out"; exit 1; }
done
echo ok
