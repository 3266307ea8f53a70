#!/usr/bin/env bash
# The notice list against the loopback server's content files, on a test screen standing in for
# the hub (the game's sources, Samples/Game): the title scene is replaced by a camera that clears
# and draws no layer, the interface root under the game's root rule (a UIRoot fitting 1280 x 800
# to the screen, as on the home scene) and a Game.NoticeListRun, which stands in for the hub's
# banner badge and the list's opener (home has both: Game.HubScreensFromTheHub opens the list from
# its notices button): it asks for the notices as the hub's badge refresh does, logs whether any is unread (HasNews), makes the notice list from its prefab
# (resources/UI/Hub/NoticeList) at frame 20 and logs the rows as they change. The player's
# command line points the content address at the server ("-content_address", the preferences'
# argument domain). Three runs of one bundle in one sandbox, whose preferences start with the
# notices 101 and 103 read (notices-preferences.plist):
#   1. three notices (101 to 103), the second never opened: news true; the first row opens by
#      itself and the second shows its unread mark (frame 80); a tap on the second row (tick 100)
#      opens it and closes the first (frame 160) and marks it read: news false;
#   2. a relaunch with the same preferences: news false, no unread mark on the second row (frame
#      80);
#   3. a relaunch pointed at a list cut inside a text ("malformed/"): refused (logged), news false,
#      the empty notice shows (frame 80), the list asked for again when the panel shows.
# In the manual display mode (each frame 1/60 s). The runs' lines match the golden text, the
# content server's requests their golden and the frames their goldens beside the game's sources
# (the device screen within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites the goldens).
#   notices-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO PREFERENCES GOLDEN
#                       REQUESTS
# Kept on a test scene: the notice list opens in the game from home's notices button
# (Game.HubScreensFromTheHub walks it), but this run's checks need three starts on one sandbox's
# preferences against content files of its own (unread, read, changed), which a start from the title
# does not repeat.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" preferences="$7" golden="$8"
requests="$9"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 4
content="$(sed -n 's/^content server on \(http:\/\/127\.0\.0\.1:[0-9]*\/content\)$/\1/p' "$work/server.out")"
[ -n "$content" ] || { echo "no content server address printed"; cat "$work/server.out"; exit 1; }
scripted_screen "$tool" "$sources" "$builtin" "# The notice list's test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.1,0.1,0.15\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
Run
+ Game.NoticeListRun openFrame=20 prefab=\"UI/Hub/NoticeList\"
FrameReader
+ Sample.Screenshot frame=80 file=\"list.png\"
+ Sample.Screenshot frame=160 file=\"tapped.png\""
mkdir -p "$work/sandbox/Library/Preferences"
cp "$preferences" "$work/sandbox/Library/Preferences/bundle.plist"
# The tap on the second row (its title line, 40 pixels from the top once the first row is open).
cat >"$work/tapped.txt" <<'INPUT'
100 touch began finger=1 x=333.5 y=187.5
102 touch ended finger=1 x=333.5 y=187.5
180 quit
INPUT
printf '%s\n' "100 quit" >"$work/untouched.txt"

# notices_run NAME INPUT ADDRESS FRAMES...: one run in the sandbox, its lines added to $work/lines
# under "# NAME", each frame FILE:GOLDEN checked.
: >"$work/lines"
notices_run() {
  local name="$1" input="$2" address="$3"
  shift 3
  rm -f "$work/sandbox/Documents/"*.png
  VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 200 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
    -scenario "$work/$input" -display-mode manual -unread-frames drop -content_address "$address" >"$work/player.log" 2>&1 ||
    { cat "$work/player.log"; exit 1; }
  scripted_settled "$work/player.log"
  echo "# $name" >>"$work/lines"
  grep -o -E '^(NoticeListRun: .*|Notices: .*|UIManager: .*)' "$work/player.log" >>"$work/lines" || true
  for frame in "$@"; do
    "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/${frame%%:*}.png" "$(scripted_goldens)/${frame#*:}.png" 3 ||
      { echo "--- player log:"; tail -60 "$work/player.log"; exit 1; }
  done
}
notices_run "the list, the second notice tapped" tapped.txt "$content" list:notices-list tapped:notices-tapped
notices_run "a relaunch with the same preferences" untouched.txt "$content" list:notices-relaunched
notices_run "a relaunch on the malformed list" untouched.txt "$content/malformed" list:notices-empty
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { echo "--- last player log:"; cat "$work/player.log"; exit 1; }
scripted_stop
grep '^request content ' "$work/server.out" >"$work/requests" || true
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/requests" "$requests"
fi
diff -u "$requests" "$work/requests" || { echo "--- server:"; cat "$work/server.out"; exit 1; }
echo ok
