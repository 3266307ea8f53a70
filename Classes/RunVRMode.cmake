# Runs the player on a copy of the sample bundle whose build settings ask for the VR devices "None"
# and "cardboard": with "-vrmode nosuchhmd" in front of that list the device manager names the
# device it lacks and goes on; without the option it names none.
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)

file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCES}/ DESTINATION ${WORK}/sources)
file(WRITE ${WORK}/sources/build-settings.txt "scene level0\nscene level1\nvrdevice None\nvrdevice cardboard\n")
write_bundle(${TOOL} ${WORK}/sources ${WORK}/bundle)
file(COPY_FILE "${RESOURCES}" "${WORK}/bundle/Data/vexra default resources")

set(warning "[VRDevice] The device nosuchhmd given with -vrmode is not available; it is skipped.")
foreach(run with without)
  set(option)
  if(run STREQUAL "with")
    set(option -vrmode nosuchhmd)
  endif()
  execute_process(COMMAND ${PLAYER} -bundle ${WORK}/bundle -frames 5 -display-mode manual ${option}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${run} -vrmode: the player ended with ${code}\n${out}\n${err}")
  endif()
  string(FIND "${out}" "-> ran 5 frames" ran)
  string(FIND "${out}" "${warning}" warned)
  if(ran EQUAL -1)
    message(FATAL_ERROR "${run} -vrmode: the player did not run its frames:\n${out}\n${err}")
  endif()
  if(run STREQUAL "with" AND warned EQUAL -1)
    message(FATAL_ERROR "with -vrmode: the log lacks '${warning}':\n${out}\n${err}")
  endif()
  if(run STREQUAL "without" AND NOT warned EQUAL -1)
    message(FATAL_ERROR "without -vrmode: the log shows '${warning}':\n${out}\n${err}")
  endif()
endforeach()
