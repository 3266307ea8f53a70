cmake_minimum_required(VERSION 3.25)
# Writes a small area table and its graph, checks that the graph matches it, then plants each change
# of the table (a new row, two rows swapped, a kind changed) and expects the comparison to fail.
set(table "Low VexraLow\nKit VexraKit kit\nApi VexraApi interface\nGame VexraGame managed\n")
set(changes
  "Low VexraLow\nKit VexraKit kit\nApi VexraApi interface\nGame VexraGame managed\nTop -\n"
  "Kit VexraKit kit\nLow VexraLow\nApi VexraApi interface\nGame VexraGame managed\n"
  "Low VexraLow\nKit VexraKit kit\nApi VexraApi interface\nGame VexraGame\n")
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/cmake/Layers.txt "${table}")
file(MAKE_DIRECTORY ${WORK}/docs)
execute_process(COMMAND ${CHECK} --graph ${WORK} RESULT_VARIABLE result OUTPUT_FILE ${WORK}/docs/layers.dot)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the layer check exited with ${result} writing the planted table's graph")
endif()
# CMake wraps an error's text at a width, so the words of the check's message may stand on two lines
# (where depends on the length of the build folder's path).
function(compare expect_success what)
  execute_process(COMMAND ${CMAKE_COMMAND} -DCHECK=${CHECK} -DROOT=${WORK} -DDOT=${WORK}/docs/layers.dot
                          -DOUT=${WORK}/layers.dot -P ${CMAKE_CURRENT_LIST_DIR}/GraphCheck.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect_success AND NOT result EQUAL 0)
    message(FATAL_ERROR "the graph of ${what} does not match it:\n${output}")
  elseif(NOT expect_success AND (result EQUAL 0 OR NOT output MATCHES "does[ \n]+not[ \n]+show"))
    message(FATAL_ERROR "the graph check passed ${what}:\n${output}")
  endif()
endfunction()
compare(TRUE "the planted table")
foreach(change IN LISTS changes)
  file(WRITE ${WORK}/cmake/Layers.txt "${change}")
  compare(FALSE "a changed table (${change})")
endforeach()
