#!/usr/bin/env bash
# The reward inbox (popup 25) through the player's scripted input against the loopback server, on a
# test screen: the interface root with its camera in the interface's reference units (1280 x 800
# over the screen), a signed-in session, a ServerRecordRun (1204) and a Game.InboxRun,
# whose keys drive the popup:
#   key 1 (tick 20)   popup 25 on tab 0 through its opener: the gift list (1210) of kinds 1, 12, 9
#                     and 20; tab 0 lists 101, 102 and 104, gift 101's 26 hours 30 minutes left
#                     reading 1 day 2 hours (frame 40)
#   key 2 (tick 60)   tab 1: gift 103 (kind 9) alone (frame 80)
#   key 3 (tick 100)  tab 0 and claim-all over 101, 102 and 104: 101 and 104 claimed 0.3 s apart
#                     (1310 each), 102 (a character, kind 12) passed; the first answer removes 101
#                     while the run goes on, and no gift is claimed twice
#   key 4 (tick 180)  the list after the answers: 102 alone on tab 0 (frame 200)
# The run's lines ("InboxRun: ...") match the golden text, the frames their goldens beside the
# game's sources (within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server sees
# 1204, 1210 and two 1310, whose gift ids (the server's body lines) are 101 and 104.
#   inbox-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 4 --body 1310
scripted_reference_screen_lines "The reward inbox's test screen." "1204"
scripted_readers FrameReader 40 inbox-tab0 80 inbox-tab1 200 inbox-after
scripted_screen "$tool" "$sources" "$builtin" "$screen
Session
+ Game.ScenarioSession playerId=7
Run
+ Game.InboxRun
$readers"
cat >"$work/input.txt" <<'INPUT'
20 key down code=49
21 key up code=49
60 key down code=50
61 key up code=50
100 key down code=51
101 key up code=51
180 key down code=52
181 key up code=52
220 quit
INPUT
scripted_play "$player" 240
{
  grep -o -E 'InboxRun: .*|Inbox gift [0-9]+ names no reward.*' "$work/player.log" || true
  sed -n 's/^body 1310 f1310a=\(.*\)$/server: claim of gift \1/p' "$work/server.out"
} >"$work/lines"
scripted_frames
scripted_check "$golden" "1204 1210 1310 1310"
