# The steps the scripted player runs share (sourced by the scripted runs' tests of this folder; the
# title, options, connection and records runs take only the settle check): the loopback server
# started on a scenario, the game bundle's sources copied with lines added to the title scene and
# written as a bundle, the player run on an input script in the manual display mode, the run's
# frames checked to have settled, and the run's lines and the server's request codes checked.
# Each step ends the script with the log that explains a failure.
#
# Every run starts the player with a fixed -random-seed: without one the game's default rolls
# follow the clock, so a talk, a critical hit or a drop would show at a moment the clock picks.
# scripted_player and scripted_frame_run pass $scripted_seed; a script that starts the player
# itself passes -random-seed "$scripted_seed" too (or a seed of its own, said in its header), and a
# run that wants other rolls for a stage sets its builder's own seed (battleSeed), never the clock.

# The device screen every scripted run draws on: a landscape phone in points and its scale (667 x 375
# points, 1334 x 750 pixels; the game's design size is 1280 x 800). A touch's x and y are points
# from the top left, the middle at (333.5, 187.5).
scripted_device_screen=667x375@2
# The seed of the game's default rolls in every scripted run (the player's -random-seed).
scripted_seed=1
. "$(dirname "${BASH_SOURCE[0]}")/await-line.sh"

# scripted_start SERVER SCENARIO REQUESTS [OPTION]...: the server in the background ($pid), its port
# ($port), a work folder ($work) removed on exit; the options go to the server (e.g. --body CODE;
# --hold keeps it and its connection up after its requests until the run stops it, for a run whose
# later frames would otherwise show the game's notice of a lost connection).
scripted_start() {
  work="$(mktemp -d)"
  trap 'kill_child "${pid:-}"; rm -rf "$work"' EXIT
  "$1" --scenario "$2" --requests "$3" "${@:4}" >"$work/server.out" &
  pid=$!
  stop_after="$3"
  held=0
  case " ${*:4} " in *" --hold "*) held=1 ;; esac
  await_line "$work/server.out" "^listening on" "$pid" || true
  port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out")"
  if [ -z "$port" ]; then
    local status=0
    if child_alive "$pid"; then
      echo "no port printed: the server runs without its address line"
      kill_child "$pid"
    else
      wait "$pid" || status=$?
      echo "no port printed: the server ended with status $status"
    fi
    pid=; cat "$work/server.out"
    exit 1
  fi
}

# scripted_write TOOL BUILTIN: the copied sources ($work/sources) written as the bundle in
# $work/bundle, with the built-in resources.
scripted_write() {
  "$1" bundle "$work/sources" "$work/bundle" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
  "$1" write "$2" "$work/bundle/Data/vexra default resources" >"$work/tool.log" 2>&1 || { cat "$work/tool.log"; exit 1; }
}

# scripted_bundle TOOL SOURCES BUILTIN TITLE_LINES: the bundle in $work/bundle, the title scene's
# copy ending in the session signed in as a player, the touch that changes to home and the given
# lines.
scripted_bundle() {
  cp -r "$2" "$work/sources"
  printf '%s\n' "Session" "+ Game.ScenarioSession playerId=7" "Touch" "+ Game.TouchSceneChange scene=\"Home\"" "$4" \
    >>"$work/sources/Title.scene"
  scripted_write "$1" "$3"
}

# scripted_screen TOOL SOURCES BUILTIN SCENE: the same, with the title scene's copy replaced by the
# given scene (a test screen).
scripted_screen() {
  cp -r "$2" "$work/sources"
  printf '%s\n' "$4" >"$work/sources/Title.scene"
  scripted_write "$1" "$3"
}

# scripted_ui_screen_lines TITLE CODES: $screen, the lines of a test screen whose camera clears to
# the title's colour and draws no layer, with the interface root and its camera under the game's
# root rule (1280 x 800 fitted to the screen, as on every game scene), a signed-in session and a
# ServerRecordRun sending CODES (the script adds its own objects after them).
scripted_ui_screen_lines() {
  screen="# $1
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.8,0.2,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"$2\""
}

# scripted_reference_screen_lines TITLE CODES: $screen, the lines of a test screen whose camera
# clears to the title's colour and draws no layer, with the interface root and its camera in the
# interface's units (a UIRoot fitting 1280 x 800 to the screen, as every game scene's) and a
# ServerRecordRun sending CODES (the script adds its own objects after them; the rewards' and the
# dialogue's runs).
scripted_reference_screen_lines() {
  scripted_reference_screen_base "$1"
  screen="$screen
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"$2\""
}

# scripted_reference_screen_base TITLE: $screen, the same test screen without a server run (the
# runs that ask for nothing; the script adds its own objects after them).
scripted_reference_screen_base() {
  screen="# $1
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.8,0.2,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=4128
+ UICamera"
}

# scripted_unit_screen TOOL SOURCES BUILTIN CODES RUN_SETTINGS: the unit list runs' test screen
# (scripted_screen) standing in for the hub: the interface root with the back key's listener and
# its camera under the game's root rule (1280 x 800 fitted to the screen, as on the home scene),
# the session, a ServerRecordRun for the request codes CODES and the hub's unit
# button (a collider with Game.UnitListRun and the given settings), then $readers.
scripted_unit_screen() {
  scripted_screen "$1" "$2" "$3" "# The unit list runs' test screen.
MainCamera tag=MainCamera
+ Camera clearFlags=2 backgroundColor=\"0.8,0.2,0.2\" orthographic=1 orthographicSize=1 cullingMask=0
UIRoot layer=UI tag=UIRoot
+ UIRoot fitWidth=1
+ Game.BackKeyListener
UICamera UIRoot @0,0,-10 layer=UI
+ Camera clearFlags=3 orthographic=1 depth=1 cullingMask=5152
+ UICamera
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address=\"127.0.0.1:$port\" codes=\"$4\"
UnitButton UIRoot @0,0,0 layer=UI
+ BoxCollider sizeX=300 sizeY=200 sizeZ=1
+ Game.UnitListRun $5
$readers"
}

# scripted_readers OBJECT [FRAME NAME]...: $readers, the scene lines of an object named OBJECT
# whose frame readers write each FRAME as NAME.png, and $frames, the names.
scripted_readers() {
  readers="# The run's frames."$'\n'"$1"
  frames=()
  shift
  while [ "$#" -ge 2 ]; do
    readers="$readers"$'\n'"+ Sample.Screenshot frame=$1 file=\"$2.png\""
    frames+=("$2")
    shift 2
  done
}

# scripted_title_home SOURCES CODES: in the copied sources ($work/sources), the title scene's copy
# signs the session in, asks the server for the start-up data (the request codes CODES) and changes
# to home at the first touch.
scripted_title_home() {
  {
    sed '/^# The game\/scene manager, made when the title starts/,$d' "$1/Title.scene"
    cat <<SCENE
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address="127.0.0.1:$port" codes="$2"
Touch
+ Game.TouchSceneChange scene="Home"
SCENE
  } >"$work/sources/Title.scene"
}

# scripted_test_stage: in the copied sources ($work/sources), the test stage (TestStage.scene, its
# fixed map and builder) takes the place of the game's stage as the scene "Field".
scripted_test_stage() {
  cp "$work/sources/TestStage.scene" "$work/sources/Field.scene"
}

# scripted_to_stage SOURCES CODES: in the copied sources ($work/sources), the title scene's copy
# signs the session in, asks the server for the start-up data (the request codes CODES) and changes
# to home at the first touch; home's copy changes to the test stage (scripted_test_stage: "Field")
# at the next touch.
scripted_to_stage() {
  scripted_test_stage
  {
    sed '/^# The game\/scene manager, made when the title starts/,$d' "$1/Title.scene"
    cat <<SCENE
Session
+ Game.ScenarioSession playerId=7
ServerRecords
+ Game.ServerRecordRun address="127.0.0.1:$port" codes="$2"
Touch
+ Game.TouchSceneChange scene="Home"
SCENE
  } >"$work/sources/Title.scene"
  printf '%s\n' "StageTouch" "+ Game.TouchSceneChange scene=\"Field\"" >>"$work/sources/Home.scene"
}

# scripted_stage_taps QUIT [LINE]...: $work/input.txt with the two taps that take scripted_to_stage's
# copy from the title home (tick 5, the screen's middle) and from home to the stage (tick 150, near
# the bottom left), the further input lines
# given, and the quit at tick QUIT.
scripted_stage_taps() {
  local quit="$1"
  shift
  printf '%s\n' "5 touch began finger=1 x=333.5 y=187.5" "7 touch ended finger=1 x=333.5 y=187.5" \
    "150 touch began finger=1 x=80.5 y=351.5" "152 touch ended finger=1 x=80.5 y=351.5" "$@" "$quit quit" >"$work/input.txt"
}

# scripted_two_enemy_show SOURCES SHOW QUIT [FRAME NAME]...: the test stage of two enemies on (14, 10)
# and (16, 10) with a party of two and the game's rolls seeded (148), the show's object SHOW (its
# lines, the frames' readers appended) added to the stage's scene, entered by the two touches from
# the title and home, the bundle written with the built-in resources ($tool, $builtin) and played to
# QUIT (the player stopped 40 frames later).
scripted_two_enemy_show() {
  local sources="$1" show="$2" quit="$3"
  shift 3
  cp -r "$sources" "$work/sources"
  scripted_readers ShowFrames "$@"
  scripted_to_stage "$sources" "1204 1208"
  sed -i 's/^+ Game.TestStageBuilder \(.*\)$/+ Game.TestStageBuilder \1 enemyCells="14,10 16,10" battleSeed=148/;
          s/partyCount=4/partyCount=2/' "$work/sources/Field.scene"
  printf '%s\n' "$show" "$readers" >>"$work/sources/Field.scene"
  printf '%s\n' "5 touch began finger=1 x=333.5 y=187.5" "7 touch ended finger=1 x=333.5 y=187.5" \
    "150 touch began finger=1 x=80.5 y=351.5" "152 touch ended finger=1 x=80.5 y=351.5" "$quit quit" >"$work/input.txt"
  scripted_write "$tool" "$builtin"
  scripted_play "$player" "$((quit + 40))"
}

# scripted_play PLAYER FRAMES: the player on $work/input.txt, its log in $work/player.log; then the
# server, which ends after its requests (one that saw fewer is stopped here and fails the check).
scripted_play() {
  scripted_player "$1" "$2"
  scripted_stop
}

# scripted_player PLAYER FRAMES: the player alone on the device screen with the seed $scripted_seed,
# in the manual display mode (the server keeps serving: a second run of one test may follow).
scripted_player() {
  mkdir -p "$work/sandbox"
  VEXRA_SANDBOX_PATH="$work/sandbox" "$1" -bundle "$work/bundle" -frames "$2" -screen "$scripted_device_screen" \
    -random-seed "$scripted_seed" -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/player.log" 2>&1 ||
    { cat "$work/player.log"; exit 1; }
  scripted_settled "$work/player.log"
}

# The lines of a scripted frame whose work did not settle: a settle wait or a scene load that
# reached its deadline, which only a hang does (a loaded machine waits longer instead); and the
# player's complaint that a frame it read depends on one -unread-frames drop left undrawn.
scripted_unsettled='Scripted tick [0-9]+: .* did not settle within|Scripted run: the loading thread did not|-unread-frames drop: '

# scripted_settled LOG [EXPECTED]: fails the run when the player's log shows a frame that did not
# settle, other than the lines of the file EXPECTED (a run whose server goes silent on purpose).
scripted_settled() {
  grep -E "$scripted_unsettled" "$1" >"$1.unsettled" || true
  if ! diff -u "${2:-/dev/null}" "$1.unsettled"; then
    scripted_keep
    echo "--- a scripted frame did not settle: $1"; tail -60 "$1"; exit 1
  fi
}

# scripted_stop: the server's end after its requests (stopped after two seconds; a held one at once).
scripted_stop() {
  if [ "$held" = 0 ]; then
    for _ in $(seq 40); do child_alive "$pid" || break; sleep 0.05; done
  fi
  kill_child "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

# scripted_requests GOLDEN: the server's requests, one "request CODE" a line, against the golden
# (VEXRA_UPDATE_GOLDENS=1 rewrites it).
scripted_requests() {
  sed -n 's/^request \([0-9]*\) rid=.*/request \1/p' "$work/server.out" >"$work/requests"
  if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
    cp "$work/requests" "$1"
  fi
  scripted_stops_after "$(grep -c '^request ' "$1" || true)"
  diff -u "$1" "$work/requests" || { echo "--- server:"; cat "$work/server.out"; exit 1; }
}

# scripted_stops_after COUNT: fails the run when its server stops after other than the COUNT
# requests its check expects: a request after the last it waits for reaches it only when the player
# sends it within the server's 50 ms of closing, a race with the machine's load.
scripted_stops_after() {
  [ "$stop_after" = "$1" ] ||
    { echo "the server stops after $stop_after requests but the check expects $1"; exit 1; }
}

# scripted_log_lines PREFIXES: the player log's lines that start with one of PREFIXES (an extended
# regular expression of alternatives, e.g. 'ShopRun: |PopupTrace: '). Only whole lines: a log line's
# stack trace, cut at its length limit, can end inside a frame that names the run's class
# ("...Call<&Game::ShopRun: "), which a match anywhere in the line would take for one of its lines.
scripted_log_lines() {
  grep -E "^($1)" "$work/player.log" || true
}

# scripted_goldens: the folder of the game's golden frames, Samples/Game/Goldens/Frames in the
# source tree (the runs' SOURCES are the build's copy of the scenes, VEXRA_GAME_SOURCES).
scripted_goldens() {
  echo "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/Samples/Game/Goldens/Frames"
}

# scripted_frames: each frame the readers wrote ($frames) against its golden NAME.png in
# scripted_goldens (the frame's reduced copy, compare-frame.py), within 3 a channel.
scripted_frames() {
  for name in "${frames[@]}"; do
    "$(dirname "${BASH_SOURCE[0]}")/compare-frame.py" "$work/sandbox/Documents/$name.png" "$(scripted_goldens)/$name.png" 3 ||
      { scripted_keep; echo "--- the run's settle and scene lines:"
        grep -E 'did not settle|SceneLoader: activating' "$work/player.log" || true
        echo "--- player log:"; tail -60 "$work/player.log"; exit 1; }
  done
}

# scripted_keep: with VEXRA_KEEP_FAILED=DIR, a failed run's work folder (its frames, logs and
# bundle) is copied to DIR before it is removed.
scripted_keep() {
  if [ -n "${VEXRA_KEEP_FAILED:-}" ]; then cp -r "$work" "$VEXRA_KEEP_FAILED"; fi
}

# scripted_check GOLDEN CODES: $work/lines against the golden (VEXRA_UPDATE_GOLDENS=1 rewrites it),
# and the server's request codes against CODES (space-separated, in order).
scripted_check() {
  scripted_stops_after "$(echo $2 | wc -w)"
  if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
    cp "$work/lines" "$1"
  fi
  diff -u "$1" "$work/lines" || { echo "--- player log:"; cat "$work/player.log"; exit 1; }
  local seen
  seen="$(sed -n 's/^request \([0-9]*\) rid=.*/\1/p' "$work/server.out" | tr '\n' ' ')"
  [ "$seen" = "$2 " ] || { echo "server saw:"; cat "$work/server.out"; exit 1; }
  echo ok
}


# scripted_frame_run PLAYER FRAMES GOLDEN PATTERN [INPUT_LINE]...: a run without a server on the bundle in
# $work/bundle for FRAMES frames on the device screen (seed $scripted_seed, the manual display mode), then the frames
# ($frames) against their goldens (scripted_goldens) and the log's lines matching PATTERN (an extended
# regular expression) against GOLDEN (VEXRA_UPDATE_GOLDENS=1 rewrites it); VEXRA_KEEP_RUN=DIR keeps
# the work folder. The input lines (e.g. "20 touch began finger=1 x=333.5 y=187.5") come before the quit.
scripted_frame_run() {
  mkdir -p "$work/sandbox"
  printf '%s\n' "${@:5}" "$2 quit" >"$work/input.txt"
  VEXRA_SANDBOX_PATH="$work/sandbox" "$1" -bundle "$work/bundle" -frames "$2" -screen "$scripted_device_screen" \
    -random-seed "$scripted_seed" -scenario "$work/input.txt" -display-mode manual -unread-frames drop >"$work/player.log" 2>&1 ||
    { cat "$work/player.log"; exit 1; }
  scripted_settled "$work/player.log"
  grep -o -E "$4" "$work/player.log" >"$work/lines" || true
  scripted_frames
  if [ "${VEXRA_UPDATE_GOLDENS:-0}" = 1 ]; then
    cp "$work/lines" "$3"
  fi
  diff -u "$3" "$work/lines" || { echo "--- player log:"; tail -80 "$work/player.log"; exit 1; }
  [ -n "${VEXRA_KEEP_RUN:-}" ] && cp -r "$work" "$VEXRA_KEEP_RUN"
  echo ok
}
