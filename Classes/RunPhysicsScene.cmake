# Runs the player on the scripted physics scene, written here from its text sources
# (Samples/PhysicsBundle/Scripted: a ball with a rigid body dropped onto a box collider and a crate
# with a 2D body dropped onto a 2D box, each watched by its probe script, which logs the fall, that
# it comes to rest, and what a ray cast down from above hits). The player runs once with one job
# worker and once with four ("-job-workers", whatever processors the machine has); both runs' probe
# lines must match the golden text, numbers within 1e-5 (words of three decimals exactly).
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${TOOL} bundle ${SOURCES} ${WORK}/bundle RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "bundle: ${err}")
endif()
foreach(workers 1 4)
  execute_process(COMMAND ${PLAYER} -bundle ${WORK}/bundle -frames ${FRAMES} -display-mode manual -nographics
                          -job-workers ${workers}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the player with ${workers} job workers ended with ${code}\n${out}\n${err}")
  endif()
  refuse_in_log("${out}${err}" "Exception: " "PhysicsProbe: " "is missing")
  compare_with_golden("${out}" "Probe on " ${GOLDEN} ${WORK}/probes-${workers}.txt)
endforeach()
