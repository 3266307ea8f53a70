# Runs the player on the sample bundle through the application loop with scripted lifecycles and
# checks its exit code and the order of its lines (each printed once, standard output being a pipe):
#   - resign at tick 10, active at 20, a memory warning at 30, quit at 40; the sample's survivor
#     counts its pauses in the player preferences, which a second run reads back;
#   - scripted touches read by the sample's script, and the mouse they drive with its GUI events;
#   - 60 frames at the display link's 30 frames a second: the fixed steps the game time holds;
#   - no frames run while resigned;
#   - a damaged preferences file (one warning, empty preferences);
#   - SIGTERM while running (resign, background, terminate, exit 0);
#   - a bad scenario or a bad screen size (exit 1 with the fault);
#   - on the interaction bundle: rotations and orientation requests, the on-screen keyboard, and
#     the motion sensors in a turned orientation, as its scripts see them.
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
set(sandbox ${WORK}/sandbox)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${sandbox})
set(ENV{VEXRA_SANDBOX_PATH} ${sandbox})

function(expect_in_order out)
  set(rest "${out}")
  foreach(line IN LISTS ARGN)
    string(FIND "${rest}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the log lacks '${line}' (in this place of the order):\n${out}")
    endif()
    string(LENGTH "${line}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endforeach()
endfunction()

# Runs the player on the bundle with the arguments; it must end with 0. Sets `out`.
function(run_player label)
  execute_process(COMMAND ${PLAYER} -bundle ${BUNDLE} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE output
                  ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${label}: exit code ${code}\n${output}\n${err}")
  endif()
  refuse_unsettled("${output}${err}")
  set(out "${output}" PARENT_SCOPE)
endfunction()

function(expect_once out line)
  string(REPLACE "${line}" "" without "${out}")
  string(LENGTH "${out}" all)
  string(LENGTH "${without}" left)
  string(LENGTH "${line}" length)
  math(EXPR times "(${all} - ${left}) / ${length}")
  if(NOT times EQUAL 1)
    message(FATAL_ERROR "'${line}' appears ${times} times:\n${out}")
  endif()
endfunction()

file(WRITE ${WORK}/lifecycle.txt "10 resign\n20 active\n30 memory-warning\n40 quit\n")
run_player(lifecycle -scenario ${WORK}/lifecycle.txt -display-mode fast)
set(focus "Survivor on 'Survivor': OnApplicationFocus")
set(pause "Survivor on 'Survivor': OnApplicationPause")
expect_in_order("${out}"
    "-> registered mono modules " "-> applicationDidFinishLaunching()" "-> applicationDidBecomeActive()"
    "-> first scene loaded; " "${focus}(True)"
    "-> applicationWillResignActive()" "${focus}(False)" "${pause}(True)"
    "-> applicationDidBecomeActive()" "${focus}(True)" "${pause}(False)"
    "WARNING -> applicationDidReceiveMemoryWarning()"
    "-> applicationWillResignActive()" "${focus}(False)" "${pause}(True)"
    "-> applicationDidEnterBackground()" "-> applicationWillTerminate()")
expect_once("${out}" "-> applicationDidFinishLaunching()")
expect_once("${out}" "-> first scene loaded; ")
expect_once("${out}" "Survivor on 'Survivor': 0 pauses kept from earlier runs")

# A second run reads the two pauses the first one stored (in the sandbox's preferences).
run_player("second run" -frames 3 -display-mode fast)
expect_once("${out}" "Survivor on 'Survivor': 2 pauses kept from earlier runs")
file(GLOB preferences ${sandbox}/Library/Preferences/*.plist)
list(LENGTH preferences count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one preferences file in ${sandbox}/Library/Preferences, found: ${preferences}")
endif()

# Touches reach the scripts through the engine's touch table: a tap begun and ended in one frame
# shows began, then ended; a moved finger, then stationary (a 375 x 667 point screen at scale 2).
file(WRITE ${WORK}/touches.txt "3 touch began finger=1 x=100 y=75\n3 touch ended finger=1 x=100 y=75\n"
                               "5 touch began finger=2 x=10 y=10\n6 touch moved finger=2 x=20 y=10\n8 quit\n")
run_player(touches -scenario ${WORK}/touches.txt -display-mode fast)
set(touch "Survivor on 'Survivor': touch 0")
expect_in_order("${out}" "${touch} Began at (200, 1184)" "${touch} Ended at (200, 1184)" "${touch} Began at (20, 1314)"
                "${touch} Moved at (40, 1314)" "${touch} Stationary at (40, 1314)")
expect_once("${out}" "${touch} Ended at (200, 1184)")

# Two touches held for three frames, moved, then lifted drive the mouse: buttons 0 and 1 held at
# their mean position, the movement in the mouse axes (0.1 a pixel), and the GUI events (y counted
# downwards on the 1334-pixel screen) that the sample's pointer script takes from the queue.
file(WRITE ${WORK}/mouse.txt "3 touch began finger=1 x=100 y=100\n3 touch began finger=2 x=200 y=100\n"
                             "6 touch moved finger=1 x=110 y=90\n6 touch moved finger=2 x=210 y=90\n"
                             "7 touch ended finger=1 x=110 y=90\n7 touch ended finger=2 x=210 y=90\n9 quit\n")
run_player(mouse -scenario ${WORK}/mouse.txt -display-mode fast)
set(pointer "Pointer on 'Survivor': ")
expect_in_order("${out}"
    "${pointer}event MouseMove at (300, 200)" "${pointer}event MouseDown at (300, 200)"
    "${pointer}event MouseDown at (300, 200)" "${pointer}buttons 110 at (300, 1134), axes (30, 113.4)"
    "${pointer}buttons 110 at (300, 1134), axes (0, 0)" "${pointer}buttons 110 at (300, 1134), axes (0, 0)"
    "${pointer}event MouseDrag at (320, 180)" "${pointer}buttons 110 at (320, 1154), axes (2, 2)"
    "${pointer}event MouseUp at (320, 180)" "${pointer}event MouseUp at (3.40282e+38, 3.40282e+38)"
    "${pointer}event MouseUp at (320, 180)" "${pointer}event MouseUp at (3.40282e+38, 3.40282e+38)"
    "-> applicationWillTerminate()")
string(FIND "${out}" "${pointer}buttons 000" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the pointer reported a frame without buttons or movement:\n${out}")
endif()

# 60 frames in real time at the display link's 30 frames a second: the sample's clock reports, at
# frame 60, as many fixed steps as the game time holds steps of the bundle's fixed timestep (one
# more for the step of the first frame at time 0).
run_player(clock -frames 60)
string(REGEX MATCH "Clock on 'Survivor': frame 60 at ([0-9]+) ms, ([0-9]+) fixed steps of ([0-9]+) ms" line "${out}")
if(NOT line)
  message(FATAL_ERROR "the clock did not report frame 60:\n${out}")
endif()
set(time ${CMAKE_MATCH_1})
set(steps ${CMAKE_MATCH_2})
set(step ${CMAKE_MATCH_3})
math(EXPR due "${time} / ${step}")
math(EXPR most "${due} + 1")
if(NOT step EQUAL 20 OR steps LESS due OR steps GREATER most OR time LESS 1700)
  message(FATAL_ERROR "'${line}': expected ${due} or ${most} steps of 20 ms in about 1.9 s of game time")
endif()

# No frames while resigned: with a limit of 20 frames, a resign at tick 5 and the return at 50,
# the limit is reached only after the return.
file(WRITE ${WORK}/resigned.txt "5 resign\n50 active\n")
run_player(resigned -frames 20 -scenario ${WORK}/resigned.txt -display-mode fast)
expect_in_order("${out}" "-> applicationWillResignActive()" "${pause}(True)" "-> applicationDidBecomeActive()"
                "${pause}(False)" "-> ran 20 frames in " "-> applicationWillTerminate()")

# A damaged preferences file: one warning, an empty store, and the run goes on.
file(WRITE ${preferences} "garbage, not a property list")
run_player("damaged preferences" -frames 3 -display-mode fast)
expect_once("${out}" "Preferences file '${preferences}' cannot be read (not a property list); starting with empty preferences")
expect_once("${out}" "Survivor on 'Survivor': 0 pauses kept from earlier runs")

# SIGTERM while running without a frame limit: the signal goes once the log shows the first scene
# loaded (each console line is flushed), so a loaded machine or a sanitizer build cannot make it
# arrive before the scene; after a minute without that line it is sent anyway and the check fails.
set(sigterm_log ${WORK}/sigterm.log)
execute_process(COMMAND sh -c [=[
"$0" -bundle "$1" > "$2" 2>&1 &
pid=$!
tries=0
until grep -q -- '-> first scene loaded; ' "$2" || [ "$tries" -ge 600 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
]=] ${PLAYER} ${BUNDLE} ${sigterm_log} RESULT_VARIABLE code)
file(READ ${sigterm_log} out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "SIGTERM: exit code ${code}\n${out}")
endif()
expect_in_order("${out}" "-> applicationDidBecomeActive()" "-> first scene loaded; " "-> applicationWillResignActive()"
                "-> applicationDidEnterBackground()" "-> applicationWillTerminate()")

file(WRITE ${WORK}/bad.txt "5 resign\n6 touch jumped finger=1\n")
foreach(case "-scenario;${WORK}/bad.txt;line 2: touch needs a phase" "-screen;12x;-screen: expected <width>x<height>@<scale>")
  list(GET case 0 flag)
  list(GET case 1 value)
  list(GET case 2 fault)
  execute_process(COMMAND ${PLAYER} -bundle ${BUNDLE} -frames 1 ${flag} ${value}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 1)
    message(FATAL_ERROR "${flag} ${value}: exit code ${code}\n${out}\n${err}")
  endif()
  string(FIND "${out}${err}" "${fault}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${flag} ${value}: the log lacks '${fault}':\n${out}\n${err}")
  endif()
endforeach()

# The OpenGL ES device on Mesa's surfaceless EGL; frames presented into the frame sink. A rotation
# swaps the bounds: the main surface is rebuilt in the new shape and the camera takes its aspect.
# Two runs present frames of the same sizes and end on the same picture (the frame level1 first
# shows in follows its load on the loading thread, so only the last frame, long after it, is
# compared).
file(WRITE ${WORK}/rotate.txt "5 rotate orientation=1\n")
foreach(round 1 2)
  run_player("rotation ${round}" -frames 20 -framehash -screen 667x375@2 -display-mode fast -scenario ${WORK}/rotate.txt)
  expect_in_order("${out}"
                  "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0> ; Context handle 1\n"
                  "OpenGL ES device: level " ", renderer \"" "-> frame 1 hash " " (1334x750)\n"
                  " (750x1334)\n" "-> frame 20 hash ")
  string(REGEX MATCHALL "\\([0-9]+x[0-9]+\\)" sizes_${round} "${out}")
  string(REGEX MATCH "-> frame 20 hash [0-9a-f]+ \\([0-9x]+\\)" last_${round} "${out}")
endforeach()
if(NOT sizes_1 STREQUAL sizes_2 OR NOT last_1 STREQUAL last_2)
  message(FATAL_ERROR "two runs presented different frames:\n${sizes_1}\n${last_1}\n${sizes_2}\n${last_2}")
endif()

# The first frame renders inside the game view's showing with its presentation suppressed.
run_player("first frame" -frames 3 -framehash -display-mode fast)
expect_once("${out}" "-> frame 2 hash ")
string(FIND "${out}" "-> frame 3 hash " at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the first frame was presented:\n${out}")
endif()

# No EGL driver: one clear error and the failure exit.
set(ENV{__EGL_VENDOR_LIBRARY_FILENAMES} ${WORK}/no-such-vendor.json)
execute_process(COMMAND ${PLAYER} -bundle ${BUNDLE} -frames 1 RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
unset(ENV{__EGL_VENDOR_LIBRARY_FILENAMES})
if(NOT code EQUAL 1)
  message(FATAL_ERROR "without EGL: exit code ${code}\n${out}\n${err}")
endif()
expect_in_order("${out}" "OpenGL ES: no rendering context could be created (EGL offers no surfaceless platform"
                "   gfx device intialization failed\n")

# The interaction bundle's scripts (Samples/InteractionBundle): the orienter asks for orientation 3
# at frame 10 and for automatic rotation at frame 20, the typist opens the keyboard at frames 40
# and 60, the tilt reports the accelerometer and the compass.
function(run_interaction label)
  set(BUNDLE ${INTERACTION_BUNDLE})
  run_player(${label} ${ARGN})
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Rotation: portrait, the device turns to landscape left (4), the script asks for 3, then for
# automatic rotation, and the device turns back to portrait. Each request switches the root
# controller; the scripts see the screen's size swap with the turns, and each change of shape
# rebuilds the main surface once (the change from 4 to 3 keeps the shape and the surface).
file(WRITE ${WORK}/interaction-rotate.txt "5 rotate orientation=4\n30 rotate orientation=1\n")
run_interaction(rotation -frames 40 -display-mode fast -scenario ${WORK}/interaction-rotate.txt)
set(orienter "Orienter on 'Probe': ")
expect_in_order("${out}"
    "-> main surface made at 750x1334\n" "-> root view controller VexraDefaultViewController\n"
    "${orienter}screen 750x1334, orientation 1\n"
    "-> main surface made at 1334x750\n" "${orienter}screen 1334x750, orientation 4\n"
    "${orienter}asks for orientation 3\n" "-> root view controller VexraLandscapeRightOnlyViewController\n"
    "${orienter}screen 1334x750, orientation 3\n"
    "${orienter}asks for automatic rotation\n" "-> root view controller VexraDefaultViewController\n"
    "-> main surface made at 750x1334\n" "${orienter}screen 750x1334, orientation 1\n"
    "-> applicationWillTerminate()")
string(REGEX MATCHALL "-> main surface made at [0-9x]+" surfaces "${out}")
string(REGEX MATCHALL "-> root view controller [A-Za-z]+" controllers "${out}")
set(expected_surfaces "-> main surface made at 750x1334;-> main surface made at 1334x750;-> main surface made at 750x1334")
set(expected_controllers "-> root view controller VexraDefaultViewController;-> root view controller VexraLandscapeRightOnlyViewController;-> root view controller VexraDefaultViewController")
if(NOT surfaces STREQUAL expected_surfaces OR NOT controllers STREQUAL expected_controllers)
  message(FATAL_ERROR "rotation: expected one surface per shape and one controller per switch:\n${surfaces}\n${controllers}\n${out}")
endif()

# The keyboard: opened by the script at frame 40 (shown at the next repaint, over the landscape
# view of 667 x 375 points: 162 points of keyboard and the input line above it), typed into (the
# smiley refused, the CJK letter and the mark kept), its frame moved up and then off screen, closed
# with Done; opened again with "draft" and cancelled, which gives the first text back. Each state
# shows at the frame after its event.
file(WRITE ${WORK}/interaction-keyboard.txt
     "45 keyboard text=\" there\"\n47 keyboard text=\"😀\"\n47 keyboard text=\"日!\"\n"
     "49 keyboard-frame x=0 y=175 width=667 height=200\n51 keyboard-frame x=0 y=375 width=667 height=200\n"
     "53 keyboard-done\n65 keyboard text=\" more\"\n67 keyboard-cancel\n")
run_interaction(keyboard -frames 75 -display-mode fast -nographics -scenario ${WORK}/interaction-keyboard.txt)
set(typist "Typist on 'Probe': keyboard ")
expect_in_order("${out}"
    "${typist}'Hi' closed, area (0, 0, 0, 0)\n" "${typist}'Hi' open, area (0, 173, 667, 202)\n"
    "${typist}'Hi there' open, area (0, 173, 667, 202)\n"
    "${typist}'Hi there日!' open, area (0, 173, 667, 202)\n"
    "${typist}'Hi there日!' open, area (0, 135, 667, 240)\n"
    "${typist}'Hi there日!' open, area (0, 0, 0, 0)\n"
    "${typist}'Hi there日!' done, area (0, 0, 0, 0)\n"
    "${typist}'draft' closed, area (0, 0, 0, 0)\n" "${typist}'draft' open, area (0, 173, 667, 202)\n"
    "${typist}'draft more' open, area (0, 173, 667, 202)\n" "${typist}'draft' cancelled, area (0, 0, 0, 0)\n")
string(FIND "${out}" "😀" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "keyboard: the smiley reached the script:\n${out}")
endif()

# Motion in orientation 4 (the device turned there after the automatic-rotation request): the
# accelerometer's (1, 0, -0.5) reads as (0, -1, -0.5) and (0.25, 0.5, -1) as (0.5, -0.25, -1); a
# magnetic heading of 350 as 260, a true one of 10 as 280, the raw field (20, 5) as (5, -20). The
# script's location service goes from stopped to initialising when its start is applied, to
# running with the first fix, to failed. The run being scripted, each sample reaches the engine at
# its tick rather than on the motion queue's thread whenever that runs, so the order holds however
# loaded the machine is.
file(WRITE ${WORK}/interaction-motion.txt
     "2 location latitude=48.5 longitude=-2.25 altitude=12 accuracy=65\n30 rotate orientation=4\n"
     "40 accel x=1 y=0 z=-0.5\n50 heading magnetic=350 true=10 x=20 y=5 z=-40\n60 accel x=0.25 y=0.5 z=-1\n"
     "62 location-fail\n")
run_interaction(motion -frames 75 -nographics -scenario ${WORK}/interaction-motion.txt)
set(tilt "Tilt on 'Probe': acceleration ")
set(still "heading 0 magnetic, 0 true, field (0, 0, 0)")
set(turned "heading 260 magnetic, 280 true, field (5, -20, -40)")
set(fix "at (48.5, -2.25, 12 m)")
expect_in_order("${out}"
    "${tilt}(0, 0, 0), ${still}, location 0 at (0, 0, 0 m)\n" "${tilt}(0, 0, 0), ${still}, location 1 at (0, 0, 0 m)\n"
    "${tilt}(0, 0, 0), ${still}, location 2 ${fix}\n" "${orienter}screen 1334x750, orientation 4\n"
    "${tilt}(0, -1, -0.5), ${still}, location 2 ${fix}\n" "${tilt}(0, -1, -0.5), ${turned}, location 2 ${fix}\n"
    "${tilt}(0.5, -0.25, -1), ${turned}, location 2 ${fix}\n" "${tilt}(0.5, -0.25, -1), ${turned}, location 3 ${fix}\n")
