# Runs the player on the interaction bundle with a scenario of three touches, a key press (a game
# controller's A button) and a drag of one finger, and checks the frames as its Sample.InputProbe
# reads them through VexraEngine.Input (one "frame:" line each time what it reads changes):
#   - the touches array in slot order with phase, screen position (pixels, origin bottom-left, a
#     375 x 667 point screen at scale 2), movement and taps; a touch that ends is seen as Ended
#     in one frame and is gone in the next;
#   - the key codes held, pressed and released outside the mouse buttons': the A button is key
#     codes 344 ("joystick button 14") and 364 ("joystick 1 button 14"), held in the frame it went
#     down and the next, released in the frame after; anyKey and anyKeyDown follow the keys and the
#     mouse buttons alike;
#   - the mouse simulated from the touches: its position (z always 0) and button 0.
# The bundle's Orienter turns the screen to landscape right at frame 10, so the drag's heights are
# mirrored over 750 pixels rather than 1334.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ExpectInOrder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
cmake_policy(SET CMP0007 NEW)  # empty fields stay list elements

string(CONCAT scenario "0 controller-connect profile=extended\n"
                       "4 touch began finger=1 x=50 y=100\n"
                       "5 touch began finger=2 x=100 y=100\n"
                       "6 touch began finger=3 x=150 y=100\n"
                       "8 touch ended finger=1 x=50 y=100\n8 touch ended finger=2 x=100 y=100\n"
                       "8 touch ended finger=3 x=150 y=100\n"
                       "10 controller-button index=0 button=a value=1\n"
                       "12 controller-button index=0 button=a value=0\n"
                       "14 touch began finger=4 x=100 y=300\n"
                       "15 touch moved finger=4 x=120 y=310\n"
                       "16 touch moved finger=4 x=140 y=320\n"
                       "17 touch ended finger=4 x=140 y=320\n19 quit\n")
run_input_probe(${PLAYER} ${BUNDLE} ${WORK} "${scenario}" lines)
list(FILTER lines INCLUDE REGEX "^frame: ")
list(TRANSFORM lines REPLACE "^frame: " "")
string(REPLACE ";" "\n  " shown "${lines}")

# One expected frame: the touches, then the keys held, pressed and released, anyKey and
# anyKeyDown, the mouse position and button 0 (held, pressed, released).
function(frame_line touches held down up any anyDown mouse button buttonDown buttonUp)
  set(line "touches [${touches}] | keys held [${held}] down [${down}] up [${up}] | any ${any} down ${anyDown}")
  string(APPEND line " | mouse (${mouse}, 0) button 0 ${button} down ${buttonDown} up ${buttonUp}")
  set(line "${line}" PARENT_SCOPE)
endfunction()
set(A "344 364")
set(f0 "0 Stationary (100, 1134) moved (0, 0) taps 1")
set(f1 "1 Stationary (200, 1134) moved (0, 0) taps 1")
set(f2 "2 Stationary (300, 1134) moved (0, 0) taps 1")
set(expected_order)
foreach(frame
    "||||False|False|0, 0|False|False|False"
    "0 Began (100, 1134) moved (0, 0) taps 1||||True|True|100, 1134|True|True|False"
    "${f0}, 1 Began (200, 1134) moved (0, 0) taps 1||||True|True|150, 1134|True|False|False"
    "${f0}, ${f1}, 2 Began (300, 1134) moved (0, 0) taps 1||||True|True|200, 1134|True|False|False"
    "${f0}, ${f1}, ${f2}||||True|False|200, 1134|True|False|False"
    "0 Ended (100, 1134) moved (0, 0) taps 1, 1 Ended (200, 1134) moved (0, 0) taps 1, 2 Ended (300, 1134) moved (0, 0) taps 1||||False|False|200, 1134|False|False|True"
    "||||False|False|200, 1134|False|False|False"
    "|${A}|${A}||True|True|200, 1134|False|False|False"
    "|${A}|||True|False|200, 1134|False|False|False"
    "|||${A}|False|False|200, 1134|False|False|False"
    "||||False|False|200, 1134|False|False|False"
    "0 Began (200, 150) moved (0, 0) taps 1||||True|True|200, 150|True|True|False"
    "0 Moved (240, 130) moved (40, -20) taps 1||||True|False|240, 130|True|False|False"
    "0 Moved (280, 110) moved (40, -20) taps 1||||True|False|280, 110|True|False|False"
    "0 Ended (280, 110) moved (0, 0) taps 1||||False|False|280, 110|False|False|True"
    "||||False|False|280, 110|False|False|False")
  string(REPLACE "|" ";" fields "${frame}")
  list(GET fields 0 touches)
  list(GET fields 1 held)
  list(GET fields 2 down)
  list(GET fields 3 up)
  list(GET fields 4 any)
  list(GET fields 5 anyDown)
  list(GET fields 6 mouse)
  list(GET fields 7 button)
  list(GET fields 8 buttonDown)
  list(GET fields 9 buttonUp)
  frame_line("${touches}" "${held}" "${down}" "${up}" "${any}" "${anyDown}" "${mouse}" "${button}" "${buttonDown}"
             "${buttonUp}")
  list(APPEND expected_order "${line}")
endforeach()
list(LENGTH lines count)
list(LENGTH expected_order wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "the probe printed ${count} frames, not ${wanted}:\n  ${shown}")
endif()
expect_in_order("the scripted input frames" "${shown}" ${expected_order})
