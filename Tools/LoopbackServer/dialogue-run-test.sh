#!/usr/bin/env bash
# The dialogue presenter (popup 4) through the player's scripted input on a test screen: the game
# bundle's title scene is replaced by a scene whose camera clears to the title's colour and draws no
# layer, the interface root with its camera in the interface's reference units (1280 x 800 over
# the screen: orthographic size 400), a ServerRecordRun (the session, 1204) and a
# Game.DialogueRun whose new player is named "[ff0000]Eve[-]" (the kit's colour markup):
#   key 1 (tick 20)    the story script fixture plays in popup 4; each tap while a page types
#                      shows it whole, the next tap shows the next '|' page or asks for the next
#                      line: the narration, Ren on the left (frame 200: the portrait slid in from
#                      the left and faded in, the speech tail turned), Ren again (no new slide),
#                      Mio on the right (frame 380: from the right, the tail unturned), Mio's
#                      shaking line (its taps wait for the shake), the shaking narration, the
#                      flash's plain text, the player's own line (the name plate shows the markup
#                      literally), the unknown command (nothing), Ren in the centre; the finish
#                      closes popup 4 (tick 630)
#   key 2 (tick 660)   one message with a score of 85: after its two pages the score counts up
#                      over 2.55 s with its rank steps (frame 900), a tap then closes it
#   key 3 (tick 930)   a score of 0: the no-score text
#   key 4 (tick 1030)  no score (-1): no result panel, the last tap closes it
# The run's lines (the settled pages, the lines' reports, the results, the popup trace) match the
# golden text, the frames their goldens beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites both), and the server sees 1204. (Only settled states are logged
# and drawn.)
#   dialogue-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN
# Kept on a test scene: popup 4 opens in the game only from guide steps whose replays no home
# control carries; this run plays a story fixture and three scored messages that no start from the
# title reaches.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 1
scripted_reference_screen_lines "The dialogue's test screen." "1204"
scripted_screen "$tool" "$sources" "$builtin" "$screen
Run
+ Game.DialogueRun
FrameReader
+ Sample.Screenshot frame=200 file=\"left.png\"
+ Sample.Screenshot frame=380 file=\"right.png\"
+ Sample.Screenshot frame=900 file=\"score.png\""
{
  echo "20 key down code=49"
  echo "21 key up code=49"
  for tick in 40 70 90 110 130 210 230 250 270 290 310 390 440 490 510 530 550 570 590 610 630; do
    echo "$tick touch began finger=1 x=333.5 y=187.5"
    echo "$((tick + 2)) touch ended finger=1 x=333.5 y=187.5"
  done
  for step in "660 50 680 700 720 910" "930 51 950 970 990 1010" "1030 52 1050 1070 1090 1110"; do
    set -- $step
    echo "$1 key down code=$2"
    echo "$(($1 + 1)) key up code=$2"
    for tick in "${@:3}"; do
      echo "$tick touch began finger=1 x=333.5 y=187.5"
      echo "$((tick + 2)) touch ended finger=1 x=333.5 y=187.5"
    done
  done
  echo "1130 quit"
} >"$work/input.txt"
scripted_play "$player" 1150
grep -o -E '^(DialogueRun: .*|PopupTrace: .*)' "$work/player.log" >"$work/lines" || true
for frame in left right score; do
  "$(dirname "$0")/compare-frame.py" "$work/sandbox/Documents/$frame.png" "$(scripted_goldens)/dialogue-$frame.png" 3 ||
    { echo "--- player log:"; cat "$work/player.log"; exit 1; }
done
scripted_check "$golden" "1204"
