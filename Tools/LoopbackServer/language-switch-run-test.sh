#!/usr/bin/env bash
# The language list (popup 37) over the hub menu against the loopback server (the game's sources,
# Samples/Game): the title's copy signs a new player in, asks for the start-up data (1204) and
# changes to home at the first touch; home's copy carries the hub menu
# (resources/UI/Hub/HubMenu.prefab, its page captions localised) and a Game.LanguageSwitchRun,
# whose keys drive the list:
#   key 1 (tick 150)  popup 37 through its opener: nine items, the marker on English (frame 170)
#   key 2 (tick 190)  a click on "Deutsch": the language stored at once, the marker moved and the
#                     hub's captions in German behind the list (frame 210)
#   key 3 (tick 230)  the close button: the hub with its German captions (frame 250)
# Frame 140 is the hub before, in English. In the manual display mode (each frame 1/60 s). The
# run's lines (the scene change and the "LanguageSwitchRun:" lines) match the golden text, the
# frames their goldens beside the game's sources (the device screen within 3 a channel) and the server's
# requests their golden (VEXRA_UPDATE_GOLDENS=1 rewrites the goldens).
#   language-switch-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
#                               REQUESTS
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 1
cp -r "$sources" "$work/sources"
scripted_readers LanguageSwitchFrames 140 language-switch-hub 170 language-switch-list 210 language-switch-switched \
  250 language-switch-closed
scripted_title_home "$sources" "1204"
printf '%s\n' "# The run (the shipped home carries the hub menu)." "LanguageSwitch" \
  "+ Game.LanguageSwitchRun" "$readers" >>"$work/sources/Home.scene"
# The scene change's tap, the close button of the hub's ticket notice (popup 33: the profile the
# run makes has not seen it), then the run's three keys.
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
130 touch began finger=1 x=333.5 y=255
132 touch ended finger=1 x=333.5 y=255
150 key down code=49
151 key up code=49
190 key down code=50
191 key up code=50
230 key down code=51
231 key up code=51
270 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_player "$player" 290

grep -o -E '^(SceneLoader: activating .*|LanguageSwitchRun: .*)' "$work/player.log" >"$work/lines" || true
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/lines" "$golden"
fi
diff -u "$golden" "$work/lines" || { echo "--- player log:"; cat "$work/player.log"; exit 1; }
scripted_frames
scripted_stop
scripted_requests "$requests"
echo ok
