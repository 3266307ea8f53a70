#!/usr/bin/env bash
# The skill effect presenters one after another on the test stage against the loopback server (the
# game's sources' "Field" scene, Samples/Game): the title's copy signs the session in, asks for the
# start-up data (1204 and 1208) and changes to home at the first touch, home's copy to the stage at
# the next. The stage's builder stands two enemies on (14, 10) and (16, 10) and a party of two, the
# game's rolls following a seed; the stage's skill effect show (Game.SkillFxShowcase) has the
# leader use the seven presenters' skills on the first enemy, 130 frames apart, through the play
# controller's own strike (each blow taking one hit point), then, in a second pass, the first two
# skills again with broken markers (one missing, one without a presenter). In the manual display
# mode (each frame 1/60 s: the fake clock). The run's lines (the scenes, each use, each hit with its
# cell and number, each end, each use's outcome, with their frames, and the controller's lines for
# the ends and the broken markers) match the golden text, the server's requests the request golden,
# and the frame at each presenter's first hit (and one while the homing volley's burst sparks home
# in) its golden beside the game's sources (the device screen, within 3 a channel;
# VEXRA_UPDATE_GOLDENS=1 rewrites all three). The second pass is compared by outcome: each of its
# skills struck the enemy and its action ended as in the first pass, the broken marker shown as one
# line with the skill's id and the marker's path.
#   skill-fx-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO GOLDEN REQUESTS [FRAME NAME]...
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" golden="$7" requests="$8"
shift 8
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 3 --hold
scripted_two_enemy_show "$sources" $'SkillFxShow\n+ Game.SkillFxShowcase castFrame=200 castInterval=130 faultFrame=1100' 1500 "$@"

grep -o -E '^(SceneLoader: activating .*|SkillFxShow: .*|Play controller: skill ([0-9]+ has|effect [^ ]+ ended).*)' \
  "$work/player.log" >"$work/lines" || true
# The second pass's outcomes are the first pass's, skill by skill, and each broken marker is one line.
for id in 312101 312104; do
  outcomes="$(grep -E "^SkillFxShow: [0-9]+ outcome of skill $id: " "$work/lines" | sed 's/^SkillFxShow: [0-9]* //')"
  [ "$(echo "$outcomes" | wc -l)" = 2 ] && [ "$(echo "$outcomes" | sort -u | wc -l)" = 1 ] ||
    { echo "skill $id: the two passes' outcomes differ:"; echo "$outcomes"; exit 1; }
  [ "$(grep -c -E "^Play controller: skill $id has .* at Battle/SlotMarkers/" "$work/lines")" = 1 ] ||
    { echo "skill $id: not one line for its broken marker"; exit 1; }
done
scripted_requests "$requests"
scripted_frames
scripted_check "$golden" "1204 1208 1319"
