#!/usr/bin/env bash
# The character points screens through the player's scripted input against the loopback server, on
# a test screen: the interface root under the game's root rule, a signed-in
# session, a ServerRecordRun (1204) and a Game.CharacterPointsRun, whose keys drive the popups:
#   key 1 (tick 20)   popup 39 with 299 points: no rank request, the no-rank text (frame 30)
#   key 2 (tick 60)   300 points: one rank request (1232), its answer's rank 12
#   key 3 (tick 100)  1000 points: the second threshold's row unlocks (frame 110)
#   key 4 (tick 140)  popup 88 through its opener (1231): 25 rows on eleven row objects named after
#                     their indexes, names with markup shown literally, icons lower-cased or the
#                     fallback (frame 160)
#   key 5 (tick 180)  the list scrolled to its end: indexes up to 24, still eleven objects
#   key 6 (tick 220)  popup 88 shown again: the second 1231 answer, three rows whose names are 1 MB
#                     each (written here beside a copy of the scenario), shown cut and logged
# The run's lines ("CharacterPointsRun: ...") match the golden text, the frames their goldens beside
# the game's sources (the device screen, within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites both), and the
# server sees 1204, the two 1232 and the two 1231.
#   character-points-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 39 opens in the game from the unit detail's points button
# (Game.MoreScreensFromTheHub walks it from home), but this run's checks need the leader's points at
# 299, 300 and 1000 and ranking answers of 25 rows and of 1 MB names within one run, which the run's
# driver sets between its keys.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

# The scenario's copy, its 1231 fixture followed by the answer of 1 MB names.
gen="$(mktemp -d)"
fixtures="$(dirname "$scenario")"
cp "$scenario" "$gen/"
cp "$fixtures/answer-1204.txt" "$fixtures/character-points-1232.txt" "$gen/"
python3 - "$fixtures/character-points-1231.txt" "$gen/character-points-1231.txt" <<'PY'
import sys
text = open(sys.argv[1]).read()
big = ["next", "int 0", "int 2500", "int 7", "int 3"]
for i in range(3):
    big += ["part", "  long %d" % (9001 + i), "  text " + chr(ord("A") + i) * (1 << 20), "  text hero",
            "  int %d" % (500 - i), "  int %d" % (i + 1), "end"]
open(sys.argv[2], "w").write(text + "\n".join(big) + "\n")
PY
scripted_start "$server" "$gen/$(basename "$scenario")" 5
trap 'kill_child "${pid:-}"; rm -rf "$work" "$gen"' EXIT
scripted_ui_screen_lines "The character points screens' test screen." "1204"
scripted_readers FrameReader 30 character-points-299 110 character-points-1000 160 character-points-ranking
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.CharacterPointsRun
$readers"
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
100 key down code=51
101 key up code=51
140 key down code=52
141 key up code=52
180 key down code=53
181 key up code=53
220 key down code=54
221 key up code=54
260 quit
INPUT
scripted_play "$player" 280
grep -o -E 'CharacterPointsRun: .*|The points ranking row [0-9]+ has a name of [0-9]+ characters; shown cut' \
  "$work/player.log" >"$work/lines" || true
scripted_frames
scripted_check "$golden" "1204 1232 1232 1231 1231"
