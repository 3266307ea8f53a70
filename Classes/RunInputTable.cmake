# Runs the player on the interaction bundle with scripted touches and an accelerometer reading and
# checks what its Sample.InputProbe prints against the input queries' table:
#   - at Start: key code 0 is false without an error, 570 and -1 raise "Invalid KeyCode enum." (held,
#     pressed and released queries alike), mouse button 6 is a valid index and 7 and -1 raise
#     "Invalid mouse button index.", the empty key name raises "Input Key named:  is unknown", an
#     unknown axis reads 0 and an unknown button false;
#   - each frame the input changes: the touches (a 375 x 667 point screen at scale 2), GetTouch at
#     the touch count and at -1 raising "Index out of bounds.", mouse buttons 0..6 answering as key
#     codes 323..329 (held, pressed, released) while one and then two fingers drive buttons 0 and 1;
#   - the acceleration of the scenario (handed to the engine at its tick, as the run is scripted;
#     only its arrival is checked, not the frame).
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ExpectInOrder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)

string(CONCAT scenario "1 accel x=0.5 y=-1 z=0.25\n"
                       "4 touch began finger=1 x=100 y=75\n"
                       "6 touch began finger=2 x=200 y=75\n6 touch moved finger=1 x=110 y=75\n"
                       "8 touch ended finger=1 x=110 y=75\n8 touch ended finger=2 x=200 y=75\n9 quit\n")
run_input_probe(${PLAYER} ${BUNDLE} ${WORK} "${scenario}" lines)
# The probe's frame lines are the scenario test's (RunInputScenario.cmake).
list(FILTER lines EXCLUDE REGEX "^frame: ")
string(REPLACE ";" "\n  " shown "${lines}")

set(keyError "ArgumentException 'Invalid KeyCode enum.'")
set(buttonError "ArgumentException 'Invalid mouse button index.'")
foreach(expected
    "key 0 False, down False, up False"
    "key 570: ${keyError}, down: ${keyError}, up: ${keyError}"
    "key -1: ${keyError}, down: ${keyError}, up: ${keyError}"
    "mouse button 6: no error, down: no error, up: no error"
    "mouse button 7: ${buttonError}, down: ${buttonError}, up: ${buttonError}"
    "mouse button -1: ${buttonError}, down: ${buttonError}, up: ${buttonError}"
    "key named '': ArgumentException 'Input Key named:  is unknown'"
    "axis 'No Such Axis' 0, raw 0, button False, down False, up False")
  list(FIND lines "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the probe did not print '${expected}'; it printed\n  ${shown}")
  endif()
endforeach()

# The frames' lines in order (each may be printed again when only the acceleration changed): the
# touch count, GetTouch's index, the buttons held, pressed and released, then the touches.
function(touch_line count index mouse down up)
  set(touches "")
  if(ARGC GREATER 5)
    set(touches "${ARGV5}")
  endif()
  set(bounds "ArgumentException 'Index out of bounds.'")
  set(line "touches ${count}:${touches} | GetTouch(${index}): ${bounds} | GetTouch(-1): ${bounds} | ")
  string(APPEND line "mouse ${mouse} keys ${mouse}, down ${down} ${down}, up ${up} ${up} | acceleration")
  set(line "${line}" PARENT_SCOPE)
endfunction()
set(none 0000000)
set(expected_order)
foreach(frame
    "0;0;${none};${none};${none};"
    "1;1;1000000;1000000;${none}; finger 0 Began at (200, 1184)"
    "1;1;1000000;${none};${none}; finger 0 Stationary at (200, 1184)"
    "2;2;1100000;0100000;${none}; finger 0 Moved at (220, 1184), finger 1 Began at (400, 1184)"
    "2;2;1100000;${none};${none}; finger 0 Stationary at (220, 1184), finger 1 Stationary at (400, 1184)"
    "2;2;${none};${none};1100000; finger 0 Ended at (220, 1184), finger 1 Ended at (400, 1184)"
    "0;0;${none};${none};${none};")
  touch_line(${frame})
  list(APPEND expected_order "${line}")
endforeach()
expect_in_order("the input table" "${shown}" ${expected_order})

list(GET lines -1 last)
if(NOT last MATCHES " \\| acceleration \\(0.5, -1, 0.25\\)$")
  message(FATAL_ERROR "the last line does not carry the scenario's acceleration (0.5, -1, 0.25):\n  ${shown}")
endif()
