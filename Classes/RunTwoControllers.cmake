# Runs the player on the interaction bundle with two extended game controllers connected and checks
# the key codes its Sample.InputProbe reads through VexraEngine.Input (one "frame:" line each time
# what it reads changes): each controller's buttons are the "joystick button" codes of every
# controller (A 344, X 345) together with those of its own joystick number, the first controller's
# A 364 ("joystick 1 button 14"), the second's A 384 and X 385 ("joystick 2 button 14" and "15");
# two buttons of the second held at once, then both let go in one frame.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ExpectInOrder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)

string(CONCAT scenario "0 controller-connect profile=extended\n"
                       "0 controller-connect profile=extended vendor=Second\n"
                       "4 controller-button index=0 button=a value=1\n"
                       "6 controller-button index=0 button=a value=0\n"
                       "8 controller-button index=1 button=a value=1\n"
                       "10 controller-button index=1 button=x value=1\n"
                       "12 controller-button index=1 button=a value=0\n"
                       "12 controller-button index=1 button=x value=0\n14 quit\n")
run_input_probe(${PLAYER} ${BUNDLE} ${WORK} "${scenario}" lines)
# The keys and anyKey of each frame line (no touch comes, the mouse stays).
list(FILTER lines INCLUDE REGEX "^frame: ")
list(TRANSFORM lines REPLACE "^frame: touches \\[\\] \\| (keys [^|]*\\| any [^|]*) \\|.*$" "\\1")
string(REPLACE ";" "\n  " shown "${lines}")

set(expected_order
    "keys held [] down [] up [] | any False down False"
    "keys held [344 364] down [344 364] up [] | any True down True"
    "keys held [344 364] down [] up [] | any True down False"
    "keys held [] down [] up [344 364] | any False down False"
    "keys held [] down [] up [] | any False down False"
    "keys held [344 384] down [344 384] up [] | any True down True"
    "keys held [344 384] down [] up [] | any True down False"
    "keys held [344 345 384 385] down [345 385] up [] | any True down True"
    "keys held [344 345 384 385] down [] up [] | any True down False"
    "keys held [] down [] up [344 345 384 385] | any False down False"
    "keys held [] down [] up [] | any False down False")
list(LENGTH lines count)
list(LENGTH expected_order wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "the probe printed ${count} frames, not ${wanted}:\n  ${shown}")
endif()
expect_in_order("the two controllers' frames" "${shown}" ${expected_order})
