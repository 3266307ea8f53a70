# Steps shared by the fixture scripts: run the writer tool and stop on failure, and check that a
# dump holds every expected text.
#
#     include(${CMAKE_CURRENT_LIST_DIR}/FixtureSteps.cmake)
#     fixture_run(dump "dump ${out}" ${TOOL} dump ${out} --trees)
#     fixture_expect("${dump}" "dump of ${out}" "objects 3\n" "AnimationClip")

# Runs the command; its standard output goes to the variable named by output_var. A non-zero exit
# stops the script with what and the command's standard error.
function(fixture_run output_var what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what}: ${error}")
  endif()
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# Stops the script, showing text, unless it holds each of the remaining arguments.
function(fixture_expect text what)
  foreach(expected IN LISTS ARGN)
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what} lacks '${expected}':\n${text}")
    endif()
  endforeach()
endfunction()
