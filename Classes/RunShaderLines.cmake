# Starts the player on each bundle for a few frames in the manual display mode and fails when its
# log shows a shader fallback that did not resolve or a built-in resource asked for and not found,
# at start or at shutdown.
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)

# BUNDLES: the bundle folders, separated by commas.
string(REPLACE "," ";" bundles "${BUNDLES}")
foreach(bundle IN LISTS bundles)
  execute_process(COMMAND ${PLAYER} -bundle ${bundle} -frames 3 -display-mode manual
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${bundle}: the player ended with ${code}\n${out}\n${err}")
  endif()
  string(FIND "${out}" "-> ran 3 frames" ran)
  string(FIND "${out}" "-> applicationWillTerminate()" at)
  if(ran EQUAL -1 OR at EQUAL -1)
    message(FATAL_ERROR "${bundle}: the player did not reach its shutdown:\n${out}\n${err}")
  endif()
  refuse_in_log("${out}${err}" "fallback shader" "failed to set fallback shader"
                "could not be loaded from the resource file")
endforeach()
