# Runs the player on the sample bundle for a number of frames and checks that it ends with 0 and
# that its log shows, in this order, the launch, the initialize-on-load method before the first
# scene's objects wake, their Awake and OnEnable, the method after the scene has loaded (with the
# built-in font's material, its main texture and its shader, the font's glyph texture), Start,
# the first updates, the loader's coroutine finishing the load of "level1" and the survivor still
# there after it, and the screenshot of frame 30 asked for into the sandbox's Documents (a sandbox
# of its own in WORK). Messages of scripts that failed to bind or to resume must not appear. The
# manual display mode times the load by the frames, so "level1" is loaded before frame 30 however
# loaded the machine is.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{VEXRA_SANDBOX_PATH} ${WORK})
execute_process(COMMAND ${PLAYER} -bundle ${BUNDLE} -frames ${FRAMES} -display-mode manual RESULT_VARIABLE code OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the player ended with ${code}\n${out}\n${err}")
endif()

set(expected
    "-> registered mono modules "
    "-> applicationDidFinishLaunching()"
    "Initialize engine version: "
    "Boot: before the first scene loads"
    "Spinner on 'Spinner': Awake (speed 45 degrees a frame)"
    "Spinner on 'Spinner': OnEnable"
    "Loader on 'Loader': Awake"
    "Loader on 'Loader': OnEnable"
    "Survivor on 'Survivor': Awake, kept across scene loads"
    "Survivor on 'Survivor': OnEnable"
    "Boot: after the first scene has loaded"
    "Boot: the built-in font's material is 'Font Material', its main texture 'Font Texture', its shader 'GUI/Text Shader'"
    "-> first scene loaded; "
    "Spinner on 'Spinner': Start"
    "Loader on 'Loader': Start, loading 'level1' in 3 frames"
    "Survivor on 'Survivor': Start"
    "Spinner on 'Spinner': first Update, turned to 45 degrees"
    "Survivor on 'Survivor': first Update"
    "Loader on 'Loader': 'level1' is loaded"
    "Survivor on 'Survivor': still here after 'level1' was loaded"
    "Screenshot on 'Camera': frame 30 goes to ${WORK}/Documents/sample-bundle.png"
    "-> ran ${FRAMES} frames in ")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ExpectInOrder.cmake)
expect_in_order("the sample bundle" "${out}" ${expected})

if(NOT EXISTS ${WORK}/Documents/sample-bundle.png)
  message(FATAL_ERROR "no screenshot in ${WORK}/Documents:\n${out}\n${err}")
endif()
foreach(unwanted "is missing" "could not be instantiated" "couldn't be started" "Coroutine continue failure"
                 "already being yielded" "Exception: " "did not settle within" "the loading thread did not")
  string(FIND "${out}${err}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the log shows '${unwanted}':\n${out}\n${err}")
  endif()
endforeach()
