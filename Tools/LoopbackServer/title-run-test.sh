#!/usr/bin/env bash
# The player's first and second start from the title against the loopback server (its account
# server and game server): a copy of the game bundle's sources whose title scene is the game's
# title (the title screen on the interface root with its parts and the scene manager made at the
# start, Game.SceneOverlayCloser) with the session naming a player (Game.ScenarioSession) and the request layer's endpoints (Game.ServerRunEndpoints: the
# printed account server, environment 501, the engine's clock); its home scene's copy opens the
# name entry for a new player (Game.NewPlayerNameEntry). It is written as a bundle and run twice in
# one sandbox in the manual display mode (60 frames a second).
# First run: the title's frame 60, the sign-in choice (popup 45) opened 2 s after the start (after
# frame 119 is read, before frame 175, which shows it); a tap on its device button signs in and
# starts the connection sequence, whose states the title's label shows (logged); a tap on the
# title lets it go on to the game server's session, whose answer (a new player) leaves for home
# (scene 2) through the loading scene, where the name entry (popup 10) opens with the ticket notice
# (popup 33) over it (its layer is above the name entry's base layer), which a tap on its close
# button closes; a tap picks the name entry's second card, one on its name input opens the on-screen keyboard, which takes "Rin", and one on
# the submit button sends 1101, whose answer registers the player and changes to home again,
# which opens no name entry.
# Second run: the stored device sign-in starts the sequence at once, no popup opens, the session
# names the player (1102 follows, then the master-data patches 1402), the taps leave the title and
# home opens no name entry.
# The server's request log matches its golden; frames 60, 175, 540 (popup 10 with the chosen card)
# and 800 (home) of the first run match their goldens beside the game's sources (the device screen, within
# 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites them and the request log).
#   title-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO REQUEST_GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" requests="$7"
. "$(dirname "$0")/scripted-run-lib.sh"
work="$(mktemp -d)"
pid=
trap 'kill_child "$pid"; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

"$server" --scenario "$scenario" >"$work/server.out" &
pid=$!
await_line "$work/server.out" "^account server on" "$pid" || true
account="$(sed -n 's/^account server on \(http:.*\)$/\1/p' "$work/server.out")"
[ -n "$account" ] || { echo "no account server printed"; cat "$work/server.out"; exit 1; }

cp -r "$sources" "$work/sources"
{
  cat "$sources/Title.scene"
  cat <<SCENE
Session
+ Game.ScenarioSession playerId=7
Connection
+ Game.ServerRunEndpoints account="$account" environment=501
FrameReader
+ Sample.Screenshot frame=60 file="title.png"
+ Sample.Screenshot frame=119 file="before-sign-in.png"
+ Sample.Screenshot frame=175 file="sign-in.png"
SCENE
} >"$work/sources/Title.scene"
cat >>"$work/sources/Home.scene" <<'SCENE'
NameEntry
+ Game.NewPlayerNameEntry
RunFrames
+ Sample.Screenshot frame=540 file="name-entry.png"
+ Sample.Screenshot frame=800 file="registered.png"
SCENE
"$tool" bundle "$work/sources" "$work/bundle" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
"$tool" write "$builtin" "$work/bundle/Data/vexra default resources" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }

# The device button sits in the middle of popup 45; the second tap falls on the title. At home the
# ticket notice's close button is at (333.5, 245), then the name input 94 points from the top, the
# second card at (427, 169), the submit button at (333.5, 290.5).
cat >"$work/input.txt" <<'INPUT'
180 touch began finger=1 x=333.5 y=187.5
182 touch ended finger=1 x=333.5 y=187.5
230 touch began finger=1 x=80.5 y=47
232 touch ended finger=1 x=80.5 y=47
470 touch began finger=1 x=333.5 y=245
472 touch ended finger=1 x=333.5 y=245
480 touch began finger=1 x=427 y=169
482 touch ended finger=1 x=427 y=169
500 touch began finger=1 x=333.5 y=94
502 touch ended finger=1 x=333.5 y=94
510 keyboard text="Rin"
515 keyboard-done
550 touch began finger=1 x=333.5 y=290.5
552 touch ended finger=1 x=333.5 y=290.5
860 quit
INPUT
mkdir -p "$work/sandbox"
# run N: the player on the input in the shared sandbox, its order of events (the frames read, the
# popups opened and closed, the scenes the loading scene activated) in $work/events-N.
run() {
  VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 900 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
    -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/player-$1.log" 2>&1 || { cat "$work/player-$1.log"; exit 1; }
  scripted_settled "$work/player-$1.log"
  # Every class of the engine assembly and the game registers whole, and every class the native
  # side looks up is found.
  if grep -E "are not covered by a registered field|^Unable to find (type|method)" "$work/player-$1.log"; then
    echo "run $1: a class registered with a gap or a looked-up class missing"; exit 1
  fi
  grep -o "frame [0-9]* goes to\|^PopupTrace: .*\|^SceneLoader: activating .*" "$work/player-$1.log" |
    sed 's/ goes to$//' | { [ "$1" = 2 ] && grep -v '^frame 540$' || cat; } >"$work/events-$1"
}
# states N: the run's state texts on the title, in order (a state shown twice in a row once):
# the connection sequence from the sign-in to the game server's session.
states() {
  local seen
  seen="$(grep -o '^Title: state .*' "$work/player-$1.log" | uniq)"
  [ "$seen" = "$(printf '%s\n' 'Title: state 1: Signed in. Tap to start.' 'Title: state 2: Connecting to the server...' \
    'Title: state 3: Loading the game data...' 'Title: state 4: Checking your account...' 'Title: state 5: Ready. Tap to start.')" ] ||
    { echo "run $1 states:"; echo "$seen"; exit 1; }
}
# check N EXPECTED: the run's events against the expected lines.
check() {
  [ "$(cat "$work/events-$1")" = "$2" ] ||
    { echo "run $1 events:"; cat "$work/events-$1"; echo "--- player log:"; tail -80 "$work/player-$1.log"; exit 1; }
}
run 1
# Home shows the hub's ticket notice (popup 33) at each start of the signed-in session.
check 1 "$(printf '%s\n' 'frame 60' 'frame 119' 'PopupTrace: Popup45(Clone) open' 'frame 175' \
  'PopupTrace: Popup45(Clone) close' 'SceneLoader: activating Home.' 'PopupTrace: Popup33(Clone) open' \
  'PopupTrace: Popup33(Clone) close' 'frame 540' \
  'SceneLoader: activating Home.' 'PopupTrace: Popup33(Clone) open' 'frame 800')"
states 1
for frame in title sign-in name-entry registered; do
  cp "$work/sandbox/Documents/$frame.png" "$work/$frame.png"
done
run 2
check 2 "$(printf '%s\n' 'frame 60' 'frame 119' 'frame 175' 'SceneLoader: activating Home.' 'frame 800')"
states 2
kill_child "$pid"
wait "$pid" 2>/dev/null || true
pid=
grep "^request " "$work/server.out" >"$work/requests" || true
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/requests" "$requests"
fi
diff -u "$requests" "$work/requests" || { echo "--- player log:"; tail -80 "$work/player-1.log"; exit 1; }
compare() {
  "$(dirname "$0")/compare-frame.py" "$work/$1.png" "$(scripted_goldens)/$2.png" 3 || { tail -80 "$work/player-1.log"; exit 1; }
}
compare title title-first-start
compare sign-in title-sign-in
compare name-entry title-name-entry
compare registered title-registered-home
echo ok
