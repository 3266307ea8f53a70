#!/usr/bin/env bash
# A battle on the test stage against the loopback server (the game's sources' "Field" scene,
# Samples/Game): the title's copy signs the session in, asks for the start-up data (1204 and 1208)
# and changes to home at the first touch, home's copy to the stage at the next. The stage's builder
# stands two enemies hidden on (14, 10) and (17, 13) and a party of two that can act, the game's
# rolls following a seed; a tap walks
# the party east (the first enemy's trap marked on (12, 9)), the step onto (12, 10) reveals the
# enemies and the turn change forms the party;
# the leader's turn waits for its command (its cells on the tile overlay): a tap on its own cell
# picks its skill slot and aims the skill, a tap on the first enemy walks it to the strike cell
# before the enemy and the aimed skill strikes the enemy down (its numbers are traced; the hit effect plays; the second
# unit's cells fade in on the overlay after it), a tap on the trap's cell walks the second unit
# onto it, the second enemy approaches on its own (too far to reach the party in one turn), the cycle's end sends the turn report (request 1400 of
# kind 4 naming the defeated enemy) and its answer returns control, and the next turn begins: two
# taps on the leader's own cell (its skill aimed, then the aim cancelled) keep it there and end
# its turn, and the second unit's turn begins on the trap, whose blow is traced. In the manual display mode (each frame 1/60 s: the fake
# clock). The run's lines (the scenes, the stage's battle trace) match the golden text, the
# server's requests (code per line) the request golden, and the named frames their goldens beside
# the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites all three).
#   battle-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 4
cp -r "$sources" "$work/sources"
scripted_readers BattleFrames "$@"
scripted_to_stage "$sources" "1204 1208"
sed -i 's/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 enemyCells="14,10 17,13" revealCells="12,10" battleSeed=148 trapCells="12,9"/;
        s/partyCount=4/partyCount=2/' "$work/sources/Field.scene"
printf '%s\n' "$readers" >>"$work/sources/Field.scene"
# Screen points, y from the top: the leader stands at (333.5, 206) with the camera above it, a
# cell along x about 37.5 points at its depth. After the formation (frame 700) the leader stands on
# (12, 10) at (371, 197), the second unit on (11, 10) at (333.5, 197) and the first enemy on
# (14, 10) at (450.5, 197):
# the leader's skill slot is its own cell, its command the tapped enemy (its strike cell is
# (13, 10), at (408.5, 197)); the second unit's the trap's cell (12, 9) at (375.5, 234.5); in the
# next turn
# the leader's its own cell (13, 10), twice.
cat >"$work/input.txt" <<'INPUT'
5 touch began finger=1 x=333.5 y=187.5
7 touch ended finger=1 x=333.5 y=187.5
150 touch began finger=1 x=80.5 y=351.5
152 touch ended finger=1 x=80.5 y=351.5
320 touch began finger=1 x=450.5 y=206
322 touch moved finger=1 x=450.5 y=206
326 touch ended finger=1 x=450.5 y=206
704 touch began finger=1 x=371 y=197
706 touch moved finger=1 x=371 y=197
710 touch ended finger=1 x=371 y=197
720 touch began finger=1 x=450.5 y=197
722 touch moved finger=1 x=450.5 y=197
726 touch ended finger=1 x=450.5 y=197
820 touch began finger=1 x=375.5 y=234.5
822 touch moved finger=1 x=375.5 y=234.5
826 touch ended finger=1 x=375.5 y=234.5
900 touch began finger=1 x=408.5 y=197
902 touch moved finger=1 x=408.5 y=197
906 touch ended finger=1 x=408.5 y=197
920 touch began finger=1 x=408.5 y=197
922 touch moved finger=1 x=408.5 y=197
926 touch ended finger=1 x=408.5 y=197
1200 quit
INPUT
scripted_write "$tool" "$builtin"
scripted_play "$player" 1240

grep -o -E '^(SceneLoader: activating .*|TestStage: .*|Play controller: .*)' "$work/player.log" >"$work/lines" || true
scripted_requests "$requests"
scripted_frames
scripted_check "$golden" "1204 1208 1319 1400"
