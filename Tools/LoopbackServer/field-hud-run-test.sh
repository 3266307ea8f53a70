#!/usr/bin/env bash
# The field's HUD on the test stage against the loopback server (the game's sources' "Field" scene,
# Samples/Game): the title's copy signs the session in, asks for the start-up data (1204 and 1208)
# and changes to home at the first touch, home's copy to the stage at the next. The stage's builder
# makes a party of four with character models (two enemies stand hidden and engaged far off, never
# revealed), and the field's display builds the four party slots in a column at the left. A drag
# takes the top slot down past the third (the play controller hears the member's new index), a
# short tap on the bottom slot opens the unit's detail (popup 2: the run leaves its prefab out of
# its copy of the sources, so that the HUD's later frames stay unobstructed, and its lines show the
# prefab asked for; the unit detail has a run of its own, unit-detail-run-test.sh); a
# Game.FieldHudRun shows two floating messages over the leader at frame 411 (the second 0.4 s
# later, so that frame 436 holds both) and its hit numbers of kinds 2, 3 and 4 at frame 430 and
# turns auto mode on at frame 470 (the order strip shown, the step counter
# reading 1); it fades the controls in at frame 490 (the menu and auto buttons at the bottom left)
# and plays the leader's one-picture cut-in at frame 520 ("cutin_leader", a generated texture of the
# sources): the controls hide while it plays and return at its end (1.2 s later, in auto mode). In
# the manual display mode (each frame 1/60 s: the fake clock). The run's lines (the
# scenes, the stage's and the run's trace, the party moves, the popups and the popup prefabs asked
# for) match the golden text, the server's requests (code per line) the request golden, and the named frames their goldens beside the game's sources (the device screen,
# within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites all three).
#   field-hud-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3
cp -r "$sources" "$work/sources"
scripted_readers FieldHudFrames "$@"
scripted_to_stage "$sources" "1204 1208"
rm -f "$work/sources/resources/UI/Popups/Popup2.prefab"
sed -i '/^resource UI\/Popups\/Popup2$/d' "$work/sources/build-settings.txt"
sed -i 's/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 enemyCells="3,3 3,5" battleSeed=148/' "$work/sources/Field.scene"
printf '%s\n' "$readers" "FieldHudRun" "+ Game.FieldHudRun hitFrame=430 messageFrame=411 autoFrame=470 controlsFrame=490 cutInFrame=520 cutInPicture=\"cutin_leader\"" >>"$work/sources/Field.scene"
# Screen points, y from the top: the slot column stands at x 99, its four slots (96 layout units
# apart at a tenth) at y 122, 164, 211 and 253.
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 touch began finger=1 x=80.5 y=351.5
152 touch ended finger=1 x=80.5 y=351.5
330 touch began finger=1 x=99 y=122
332 touch moved finger=1 x=99 y=140.5
336 touch moved finger=1 x=99 y=169
340 touch moved finger=1 x=99 y=197
344 touch moved finger=1 x=99 y=225
360 touch ended finger=1 x=99 y=225
400 touch began finger=1 x=99 y=253
402 touch ended finger=1 x=99 y=253
660 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_play "$player" 700

grep -o -E '^(SceneLoader: activating .*|TestStage: a party.*|FieldHudRun: .*|Play controller: party member .*|PopupManager: .*|GameSceneManager: .*UI/Popups/Popup[0-9]+.*)' "$work/player.log" >"$work/lines" || true
scripted_requests "$requests"
scripted_frames
scripted_check "$golden" "1204 1208 1319"
