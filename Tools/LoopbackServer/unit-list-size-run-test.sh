#!/usr/bin/env bash
# A screen opened from another keeps its size: the unit list (popup 23) opened from home and opened
# alone draws its title at the same size in screen pixels. Two runs of the game's sources
# (Samples/Game) against one loopback server on unit-list.scenario (the start-up's roster and
# parties, 1204 and 1205), each with the hub's unit button (a collider with Game.UnitListRun) at
# the middle of the screen:
#   1. alone: the title's copy replaced by the unit list runs' test screen (scripted_unit_screen);
#   2. from home: the title's copy signs in and changes to home at the first touch (tick 5), and
#      home's copy carries the button under its interface root.
# The button's tap (tick 200) opens the list; key 9 (tick 240) logs its title's box in screen pixels
# ("UnitListRun: title W x H pixels"), which must be the same line both times (and a box, not 0 x
# 0). In the manual display mode on the device screen (scripted_device_screen).
#   unit-list-size-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO
# Kept on a test scene: the run compares the list opened alone on this screen with the list opened
# from home; its second start is from the game's own title.
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6"
. "$(dirname "$0")/scripted-run-lib.sh"

scripted_start "$server" "$scenario" 4
readers=""
size_taps() {
  printf '%s\n' "$@" "200 touch began finger=1 x=333.5 y=187.5" "201 touch ended finger=1 x=333.5 y=187.5" \
    "240 key down code=57" "241 key up code=57" "270 quit" >"$work/input.txt"
}
size_line() {
  scripted_log_lines 'UnitListRun: title ' >"$work/$1.size"
  grep -q -E '^UnitListRun: title [1-9][0-9]* x [1-9][0-9]* pixels$' "$work/$1.size" ||
    { scripted_keep; echo "no title box logged ($1):"; cat "$work/$1.size"; echo "--- player log:"; tail -60 "$work/player.log"; exit 1; }
}

# 1. The list alone.
scripted_unit_screen "$tool" "$sources" "$builtin" "1204 1205" "capacity=50"
size_taps
scripted_player "$player" 280
size_line alone

# 2. The list from home.
rm -rf "$work/sources" "$work/bundle" "$work/sandbox"
cp -r "$sources" "$work/sources"
scripted_title_home "$sources" "1204 1205"
# Home's copy with the run's unit button in place of the hub menu (whose page icon lies where the
# button is).
sed -i '/^< UI\/Hub\/HubMenu UIRoot$/d' "$work/sources/Home.scene"
printf '%s\n' "UnitButton UIRoot @0,0,0 layer=UI" "+ BoxCollider sizeX=300 sizeY=200 sizeZ=1" \
  "+ Game.UnitListRun capacity=50" >>"$work/sources/Home.scene"
scripted_write "$tool" "$builtin"
size_taps "5 touch began finger=1 x=333.5 y=187.5" "7 touch ended finger=1 x=333.5 y=187.5"
scripted_player "$player" 280
size_line home
grep -q 'SceneLoader: activating Home' "$work/player.log" || { echo "home not reached"; tail -60 "$work/player.log"; exit 1; }

diff -u "$work/alone.size" "$work/home.size" || { echo "the list's size differs from home"; exit 1; }
scripted_stop
echo "ok: $(cat "$work/home.size")"
