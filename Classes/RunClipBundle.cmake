# Runs the player on the clip bundle (written at build time from Samples/ClipBundle, its clips the
# writer's clip fixtures): the legacy component refuses the muscle clip "run", which is not legacy,
# with its warning; "walk" plays from the start and its "Step" event reaches the probe; at the
# last frame Sample.ClipProbe samples "walk" and "packed" (its rotations stored compressed) at four
# times each, and what it logs must match the golden text, numbers within 1e-5. In the manual
# display mode the game time moves one display-link tick a frame, so the run is the same every time.
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env VEXRA_SANDBOX_PATH=${WORK}/sandbox
                        ${PLAYER} -bundle ${BUNDLE} -frames ${FRAMES} -display-mode manual -nographics
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the player ended with ${code}\n${out}\n${err}")
endif()
refuse_in_log("${out}${err}" "Exception: " "Failed to call AnimationEvent" "ClipProbe: " "is missing")
refuse_unsettled("${out}${err}")
set(refused "The AnimationClip 'run' used by the Animation component 'Walker' must be marked as Legacy.")
string(REGEX MATCHALL "The AnimationClip '[^\n]*" warnings "${out}${err}")
if(NOT warnings STREQUAL refused)
  message(FATAL_ERROR "expected the one warning\n  ${refused}\nthe log has\n  ${warnings}\n${out}\n${err}")
endif()
compare_with_golden("${out}" "ClipProbe on 'Walker': " ${GOLDEN} ${WORK}/probe.txt)
