#!/usr/bin/env bash
# A unit's line at a battle's start on the test stage against the loopback server (the game's
# sources' "Field" scene, Samples/Game): the title's copy signs the session in, asks for the
# start-up data (1204 and 1208) and changes to home at the first touch, home's copy to the stage at
# the next. The stage's builder stands two enemies hidden on (14, 10) and (17, 13) and a party of
# two, the game's rolls following the seed SEED; a tap walks the party east and the step onto
# (12, 10) reveals the enemies. The battle's start asks the play controller's talk: with this seed
# its chance roll passes and the pick by the battle's weights takes one of the one-line talks,
# whose line (the shipped language table's text) shows in the speech window over the leader for
# its three seconds and closes. In the manual display mode (each frame 1/60 s: the fake clock). The
# run's lines (the scenes, the turns, the line said) match the golden text and the named frames
# their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both).
#   battle-talk-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN SEED [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" seed="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3
cp -r "$sources" "$work/sources"
scripted_readers BattleTalkFrames "$@"
scripted_to_stage "$sources" "1204 1208"
sed -i "s/^+ Game.TestStageBuilder \(.*\)\$/+ Game.TestStageBuilder \1 enemyCells=\"14,10 17,13\" revealCells=\"12,10\" battleSeed=$seed/;
        s/partyCount=4/partyCount=2/" "$work/sources/Field.scene"
printf '%s\n' "$readers" >>"$work/sources/Field.scene"
# The party's walk east: a tap on (14, 10)'s place, as in the battle run.
scripted_stage_taps 900 "320 touch began finger=1 x=450.5 y=206" "322 touch moved finger=1 x=450.5 y=206" \
  "326 touch ended finger=1 x=450.5 y=206"
scripted_write "$tool" "$builtin"
scripted_play "$player" 940

grep -o -E '^(SceneLoader: activating .*|TestStage: .*|battle talk: .*)' "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1208 1319"
