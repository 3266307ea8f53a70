#!/usr/bin/env bash
# The options screen of a registered player against the loopback server, over three starts in one
# sandbox: the same copy of the game's sources as title-run-test.sh, whose home scene's copy also
# carries Game.OptionsRunOpener (a stored player's home opens the options screen as the hub's side
# menu does, which logs the stored settings and language as "Options: ..."; the hub's own path to
# it, through the side menu, is Game.HubScreensFromTheHub's: these three starts in one sandbox do
# not pass the hub's first-session path that the side menu waits behind).
# First run: the title run's first start (sign-in choice, name entry, registration); the home that
# the registration changes to opens the options screen (frame 800: the empty store's settings).
# The registration resets the device's stored data, the title's first-start marker with it, so the
# second start picks the language again (frame 60, the first start's title).
# Second run: the stored sign-in leaves the title for home, whose options screen opens; taps switch
# both toggles and the low frame rate, drags move the three sliders (music to 0.75, effect to 0.25,
# the second effect to 0.875; frame 900), the tab bar's second tab shows the profile and its "JP"
# item makes Japanese the language (frame 940), the first tab comes back and the half resolution
# is switched on last (frame 990, 64 x 40).
# Third run: the title shows the Japanese images at the half resolution (frame 60), and home opens
# the options screen with every stored setting (frame 800).
# Each run's "Options:" line names what the store held; the server's request log matches its
# golden; the frames match their goldens beside the game's sources (1334 x 750 pixels before the
# half resolution, 667 x 375 after it; within 3 a channel; VEXRA_UPDATE_GOLDENS=1 rewrites them and the
# request log).
#   options-run-test.sh SERVER PLAYER TOOL GAME_SOURCES BUILTIN_RESOURCES SCENARIO REQUEST_GOLDEN
set -euo pipefail
server="$1" player="$2" tool="$3" sources="$4" builtin="$5" scenario="$6" requests="$7"
. "$(dirname "$0")/scripted-run-lib.sh"
work="$(mktemp -d)"
pid=
trap 'kill_child "$pid"; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

"$server" --scenario "$scenario" >"$work/server.out" &
pid=$!
await_line "$work/server.out" "^account server on" "$pid" || true
account="$(sed -n 's/^account server on \(http:.*\)$/\1/p' "$work/server.out")"
[ -n "$account" ] || { echo "no account server printed"; cat "$work/server.out"; exit 1; }

cp -r "$sources" "$work/sources"
{
  cat "$sources/Title.scene"
  cat <<SCENE
Session
+ Game.ScenarioSession playerId=7
Connection
+ Game.ServerRunEndpoints account="$account" environment=501
FrameReader
+ Sample.Screenshot frame=60 file="title.png"
SCENE
} >"$work/sources/Title.scene"
# Home's copy without the hub menu, whose page icons lie under the options screen's toggles (the
# screen here opens over home by itself, not from the hub, which would hide under it).
sed -i '/^< UI\/Hub\/HubMenu UIRoot$/d' "$work/sources/Home.scene"
cat >>"$work/sources/Home.scene" <<'SCENE'
NameEntry
+ Game.NewPlayerNameEntry
Options
+ Game.OptionsRunOpener
RunFrames
+ Sample.Screenshot frame=800 file="options.png"
+ Sample.Screenshot frame=900 file="options-changed.png"
+ Sample.Screenshot frame=940 file="options-language.png"
+ Sample.Screenshot frame=990 file="options-half-resolution.png"
SCENE
"$tool" bundle "$work/sources" "$work/bundle" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
"$tool" write "$builtin" "$work/bundle/Data/vexra default resources" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }

# Run 1 is the title run's first start (popup 45's device button, the title, popup 10's second
# card, name and submit); runs 2 and 3 the stored sign-in's two taps. The options screen in screen
# points (y from the top): the toggles at (333.5, 89.0625) and (333.5, 136.0625), the switches at
# (333.5, 183.0625) and (333.5, 229.5625), the sliders 225 points wide about x 333.5 at y 276.5625,
# 314.0625 and 351.5625 (a drag moves them once it is 187.5 points from where it began, so each goes to an end
# first); the tab bar's first and second tabs at (221, 37.5) and (333.5, 37.5), the profile's "JP"
# item at (183.5, 258.0625). The half resolution comes last:
# from its click on, the screen is 64 x 40.
cat >"$work/input-1.txt" <<'INPUT'
180 touch began finger=1 x=333.5 y=187.5
182 touch ended finger=1 x=333.5 y=187.5
230 touch began finger=1 x=80.5 y=47
232 touch ended finger=1 x=80.5 y=47
480 touch began finger=1 x=427 y=169
482 touch ended finger=1 x=427 y=169
500 touch began finger=1 x=333.5 y=94
502 touch ended finger=1 x=333.5 y=94
510 keyboard text="Rin"
515 keyboard-done
550 touch began finger=1 x=333.5 y=290.5
552 touch ended finger=1 x=333.5 y=290.5
860 quit
INPUT
cat >"$work/input-2.txt" <<'INPUT'
180 touch began finger=1 x=333.5 y=187.5
182 touch ended finger=1 x=333.5 y=187.5
230 touch began finger=1 x=80.5 y=47
232 touch ended finger=1 x=80.5 y=47
830 touch began finger=1 x=333.5 y=89.0625
832 touch ended finger=1 x=333.5 y=89.0625
840 touch began finger=1 x=333.5 y=136.0625
842 touch ended finger=1 x=333.5 y=136.0625
850 touch began finger=1 x=333.5 y=183.0625
852 touch ended finger=1 x=333.5 y=183.0625
870 touch began finger=1 x=225.5 y=276.5625
872 touch moved finger=1 x=422.5 y=276.5625
874 touch moved finger=1 x=366.5 y=276.5625
876 touch ended finger=1 x=366.5 y=276.5625
880 touch began finger=1 x=441.5 y=314.0625
882 touch moved finger=1 x=244.5 y=314.0625
884 touch moved finger=1 x=300.5 y=314.0625
886 touch ended finger=1 x=300.5 y=314.0625
890 touch began finger=1 x=225.5 y=351.5625
892 touch moved finger=1 x=422.5 y=351.5625
894 touch moved finger=1 x=394.5 y=351.5625
896 touch ended finger=1 x=394.5 y=351.5625
910 touch began finger=1 x=333.5 y=37.5
912 touch ended finger=1 x=333.5 y=37.5
920 touch began finger=1 x=183.5 y=258.0625
922 touch ended finger=1 x=183.5 y=258.0625
950 touch began finger=1 x=221 y=37.5
952 touch ended finger=1 x=221 y=37.5
960 touch began finger=1 x=333.5 y=229.5625
962 touch ended finger=1 x=333.5 y=229.5625
1000 quit
INPUT
cat >"$work/input-3.txt" <<'INPUT'
180 touch began finger=1 x=183.5 y=94
182 touch ended finger=1 x=183.5 y=94
230 touch began finger=1 x=57 y=23.5
232 touch ended finger=1 x=57 y=23.5
860 quit
INPUT
mkdir -p "$work/sandbox"
# run N: the player on its input in the shared sandbox; its frames and "Options:" lines in
# $work/events-N, its frames copied to $work/N-<name>.png.
run() {
  VEXRA_SANDBOX_PATH="$work/sandbox" "$player" -bundle "$work/bundle" -frames 1100 -screen "$scripted_device_screen" -random-seed "$scripted_seed" \
    -scenario "$work/input-$1.txt" -display-mode manual -unread-frames drop >"$work/player-$1.log" 2>&1 || { cat "$work/player-$1.log"; exit 1; }
  scripted_settled "$work/player-$1.log"
  grep -o "frame [0-9]* goes to\|^Options: .*\|^SceneLoader: activating .*" "$work/player-$1.log" |
    sed 's/ goes to$//' >"$work/events-$1"
  for frame in "$work"/sandbox/Documents/*.png; do mv "$frame" "$work/$1-$(basename "$frame")"; done
}
check() {
  [ "$(cat "$work/events-$1")" = "$2" ] ||
    { echo "run $1 events:"; cat "$work/events-$1"; echo "--- player log:"; tail -80 "$work/player-$1.log"; exit 1; }
}
run 1
check 1 "$(printf '%s\n' 'frame 60' 'SceneLoader: activating Home.' 'SceneLoader: activating Home.' \
  'Options: toggles 0 0, switches 0 0, volumes 0.50 0.50 0.50, language en' 'frame 800')"
run 2
check 2 "$(printf '%s\n' 'frame 60' 'SceneLoader: activating Home.' \
  'Options: toggles 0 0, switches 0 0, volumes 0.50 0.50 0.50, language en' 'frame 800' 'frame 900' 'frame 940' \
  'frame 990')"
run 3
check 3 "$(printf '%s\n' 'frame 60' 'SceneLoader: activating Home.' \
  'Options: toggles 1 1, switches 1 1, volumes 0.75 0.25 0.88, language ja' 'frame 800')"
kill_child "$pid"
wait "$pid" 2>/dev/null || true
pid=
grep "^request " "$work/server.out" >"$work/requests" || true
if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
  cp "$work/requests" "$requests"
fi
diff -u "$requests" "$work/requests" || { echo "--- player log:"; tail -80 "$work/player-1.log"; exit 1; }
compare() {
  "$(dirname "$0")/compare-frame.py" "$work/$1.png" "$(scripted_goldens)/$2.png" 3 || { tail -80 "$work/player-${1%%-*}.log"; exit 1; }
}
compare 1-options options-opened
compare 2-title options-title-first
compare 2-options-changed options-changed
compare 2-options-language options-language
compare 2-options-half-resolution options-half-resolution
compare 3-title options-title-language
compare 3-options options-restored
echo ok
