#!/usr/bin/env bash
# The game's main job: the game bundle played on an input script in the manual display mode against
# the loopback game server, each screen the script marks captured and laid out as a contact sheet.
# Tools/play.sh runs it after building; the CTest Game.FirstSessionPlays runs it and compares the
# screens with their goldens (first-session-test.sh).
#
#   play-first-session.sh PLAYER SERVER BUNDLE OUT [--input FILE] [--scenario FILE] [--account URL]
#                         [--screen WxH@S] [--frames N] [-- PLAYER_OPTION...]
#
# --input    the input script (Kits/UIKit/Scenario.h; default first-session.txt beside this script);
#            each `<tick> capture <name>  # <caption>` line is a screen of the contact sheet
# --scenario the loopback server's scenario (default first-session.scenario beside this script)
# --account  play against your own account server at URL (http://host:port/path): no loopback
#            server is started, the player gets `-account_address URL` (the loopback server's
#            content address `-content_address` otherwise: the hub's notices)
# --screen   the device screen in points and scale (default 667x375@2, the game's landscape phone)
# --frames   the player's frame limit, a guard for a script without its quit (default 20000)
# Writes OUT/frames/<name>.png (the player's -capture), OUT/contact-sheet.png, OUT/player.log,
# OUT/server.out; the sandbox OUT/sandbox starts empty, so every run plays a new player's session.
# Exits 1 when the player fails, a frame did not settle or a marked screen was not captured.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../../Tools/LoopbackServer/await-line.sh"
player="$1" server="$2" bundle="$3" out="$4"
shift 4
input="$here/first-session.txt" scenario="$here/first-session.scenario" account="" screen=667x375@2 frames=20000
while [ "$#" -gt 0 ]; do
  case "$1" in
    --input) input="$2"; shift 2 ;;
    --scenario) scenario="$2"; shift 2 ;;
    --account) account="$2"; shift 2 ;;
    --screen) screen="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --) shift; break ;;
    *) echo "play-first-session: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$input" ] || { echo "play-first-session: no input script $input" >&2; exit 2; }

rm -rf "$out/frames" "$out/sandbox"
mkdir -p "$out/frames" "$out/sandbox"
pid= content_option=()
trap 'if [ -n "$pid" ]; then kill_child "$pid"; wait "$pid" 2>/dev/null || true; fi' EXIT
if [ -z "$account" ]; then
  "$server" --scenario "$scenario" >"$out/server.out" 2>&1 &
  pid=$!
  await_line "$out/server.out" "^account server on" "$pid" || true
  account="$(sed -n 's/^account server on \(http:.*\)$/\1/p' "$out/server.out")"
  [ -n "$account" ] || { echo "play-first-session: the loopback server printed no address" >&2; cat "$out/server.out" >&2; exit 1; }
  # The hub's notices (its banner badge) come from the loopback server's content files.
  content="$(sed -n 's/^content server on \(http:.*\)$/\1/p' "$out/server.out")"
  [ -z "$content" ] || content_option=(-content_address "$content")
else
  : >"$out/server.out"
fi

status=0
VEXRA_SANDBOX_PATH="$out/sandbox" "$player" -bundle "$bundle" -screen "$screen" -scenario "$input" \
  -display-mode manual -unread-frames drop -random-seed 1 -frames "$frames" -capture "$out/frames" \
  -account_address "$account" "${content_option[@]}" "$@" >"$out/player.log" 2>&1 || status=$?
if [ -n "$pid" ]; then
  kill_child "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
fi
if [ "$status" != 0 ]; then
  echo "play-first-session: the player ended with $status; its log:" >&2; tail -60 "$out/player.log" >&2; exit 1
fi
if grep -E 'Scripted tick [0-9]+: .* did not settle within|-unread-frames drop: ' "$out/player.log" >&2; then
  echo "play-first-session: a frame did not settle ($out/player.log)" >&2; exit 1
fi

# The marked screens in the script's order, each with its caption (the line's comment, else its name).
cells=()
while read -r name caption; do
  [ -f "$out/frames/$name.png" ] || { echo "play-first-session: the screen $name was not captured ($out/player.log)" >&2; exit 1; }
  cells+=("$out/frames/$name.png=${caption:-$name}")
done < <(sed -n 's/^[[:space:]]*[0-9][0-9]*[[:space:]][[:space:]]*capture[[:space:]][[:space:]]*\([A-Za-z0-9_-]*\)[[:space:]]*\(#[[:space:]]*\)\{0,1\}\(.*\)$/\1 \3/p' "$input")
[ "${#cells[@]}" -gt 0 ] || { echo "play-first-session: the input script marks no screen (capture lines)" >&2; exit 1; }
/usr/bin/python3 "$here/../Tools/make-contact-sheet.py" "$out/contact-sheet.png" 3 "${cells[@]}"
echo "The session's ${#cells[@]} screens are in $out/frames, the contact sheet is $out/contact-sheet.png"
