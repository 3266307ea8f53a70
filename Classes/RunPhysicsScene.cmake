# Runs the player on the scripted physics scene, written here from its text sources
# (Samples/PhysicsBundle/Scripted: a ball with a rigid body dropped onto a box collider and a crate
# with a 2D body dropped onto a 2D box, each watched by its probe script, which logs the fall, that
# it comes to rest, and what a ray cast down from above hits). The player runs once on one
# processor (one job worker) and once on five (four workers); both runs' probe lines must match the
# golden text, numbers within 1e-5 (words of three decimals exactly).
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${TOOL} bundle ${SOURCES} ${WORK}/bundle RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "bundle: ${err}")
endif()
# The processors this process may use (taskset's list, e.g. "2-14"); the runs take the first one,
# and five from it (the player makes one job worker fewer than it has processors).
execute_process(COMMAND nproc OUTPUT_VARIABLE processors OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND sh -c "taskset -pc $$ | sed 's/.*: //'" OUTPUT_VARIABLE list RESULT_VARIABLE code
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT code EQUAL 0 OR processors LESS 5 OR NOT list MATCHES "^[0-9]+-[0-9]+")
  message(FATAL_ERROR "the runs need taskset and five processors in one range (nproc says '${processors}', "
                      "the affinity is '${list}')")
endif()
string(REGEX MATCH "^[0-9]+" first "${list}")
foreach(workers 1 4)
  math(EXPR last "${first} + ${workers}")
  if(workers EQUAL 1)
    set(cpus "${first}")
  else()
    set(cpus "${first}-${last}")
  endif()
  execute_process(COMMAND taskset -c ${cpus} ${PLAYER} -bundle ${WORK}/bundle -frames ${FRAMES} -display-mode manual -nographics
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the player on processors ${cpus} ended with ${code}\n${out}\n${err}")
  endif()
  refuse_in_log("${out}${err}" "Exception: " "PhysicsProbe: " "is missing")
  compare_with_golden("${out}" "Probe on " ${GOLDEN} ${WORK}/probes-${workers}.txt)
endforeach()
