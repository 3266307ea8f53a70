# Helpers of the scripts that run the player and compare what its scripts log with golden text.

# Writes the bundle of the text sources into the folder (the test fails when the writer does).
function(write_bundle tool sources bundle)
  execute_process(COMMAND ${tool} bundle ${sources} ${bundle} RESULT_VARIABLE code ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "bundle: ${err}")
  endif()
endfunction()

# Runs the player on the bundle for the frames in the manual display mode without graphics, on the
# job workers; its standard output into `out` (the test fails when it ends with an error).
function(run_player_with_workers player bundle frames workers out)
  execute_process(COMMAND ${player} -bundle ${bundle} -frames ${frames} -display-mode manual -nographics
                          -job-workers ${workers}
                  RESULT_VARIABLE code OUTPUT_VARIABLE log ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the player with ${workers} job workers ended with ${code}\n${log}\n${err}")
  endif()
  refuse_unsettled("${log}${err}")
  set(${out} "${log}" PARENT_SCOPE)
  set(${out}_err "${err}" PARENT_SCOPE)
endfunction()

# Fails when the log of a scripted run (a scenario or the manual display mode) shows a frame whose
# work did not settle: a settle wait or a scene load that reached its deadline, which only a hang
# does (a loaded machine waits longer instead).
function(refuse_unsettled log)
  if(log MATCHES "Scripted tick [0-9]+: [^\n]* did not settle within|Scripted run: the loading thread did not")
    message(FATAL_ERROR "a scripted frame did not settle:\n${log}")
  endif()
endfunction()

# Runs the player without graphics on the interaction bundle with the scenario text (written to
# <work>/input.txt; <work> and its sandbox made afresh) and sets `out` to the lines its input probe
# printed, without the probe's prefix, one list element each (the test fails when the player ends
# with an error or a frame does not settle).
function(run_input_probe player bundle work scenario out)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/sandbox)
  file(WRITE ${work}/input.txt "${scenario}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VEXRA_SANDBOX_PATH=${work}/sandbox
                          ${player} -bundle ${bundle} -nographics -scenario ${work}/input.txt
                  RESULT_VARIABLE code OUTPUT_VARIABLE log ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the player ended with ${code}\n${log}\n${err}")
  endif()
  refuse_unsettled("${log}${err}")
  string(REGEX MATCHALL "InputProbe on 'Probe': [^\n]*" lines "${log}")
  string(REPLACE "InputProbe on 'Probe': " "" lines "${lines}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Fails when the log shows any of the texts after the first argument.
function(refuse_in_log log)
  foreach(unwanted IN LISTS ARGN)
    string(FIND "${log}" "${unwanted}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the log shows '${unwanted}':\n${log}")
    endif()
  endforeach()
endfunction()

# A number of six decimals as an integer of millionths; empty when the word is not such a number.
function(millionths word out)
  if(NOT word MATCHES "^(-?)([0-9]+)\\.([0-9][0-9][0-9][0-9][0-9][0-9])$")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(sign "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^0+" "" digits "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
  if(digits STREQUAL "")
    set(digits 0)
  endif()
  set(${out} "${sign}${digits}" PARENT_SCOPE)
endfunction()

# Sets `same` to 1 when the two lines hold the same words, numbers within 1e-5 (or within
# GOLDEN_TOLERANCE millionths when the caller sets it).
function(same_line a b)
  set(tolerance 10)
  if(DEFINED GOLDEN_TOLERANCE)
    set(tolerance ${GOLDEN_TOLERANCE})
  endif()
  string(REPLACE " " ";" wordsA "${a}")
  string(REPLACE " " ";" wordsB "${b}")
  list(LENGTH wordsA countA)
  list(LENGTH wordsB countB)
  set(same 0 PARENT_SCOPE)
  if(NOT countA EQUAL countB)
    return()
  endif()
  foreach(wordA wordB IN ZIP_LISTS wordsA wordsB)
    if(wordA STREQUAL wordB)
      continue()
    endif()
    millionths("${wordA}" x)
    millionths("${wordB}" y)
    if(x STREQUAL "" OR y STREQUAL "")
      return()
    endif()
    math(EXPR difference "${x} - ${y}")
    if(difference GREATER ${tolerance} OR difference LESS -${tolerance})
      return()
    endif()
  endforeach()
  set(same 1 PARENT_SCOPE)
endfunction()

# The log's lines that start with `prefix`, without it, into `lines` (a list) and into the file
# `saved`; they must match the golden text line for line (numbers within 1e-5). With
# VEXRA_UPDATE_GOLDENS=1 in the environment the golden text is rewritten instead. A fifth argument
# gives the tolerance in millionths for a golden the player shares with another test program,
# which is then never rewritten here.
function(compare_with_golden log prefix golden saved)
  if(ARGC GREATER 4)
    set(GOLDEN_TOLERANCE ${ARGV4})
  endif()
  string(REGEX MATCHALL "${prefix}[^\n]*" found "${log}")
  set(result "")
  foreach(line IN LISTS found)
    string(REPLACE "${prefix}" "" line "${line}")
    list(APPEND result "${line}")
  endforeach()
  string(REPLACE ";" "\n" text "${result}")
  file(WRITE ${saved} "${text}\n")
  set(lines "${result}" PARENT_SCOPE)
  if("$ENV{VEXRA_UPDATE_GOLDENS}" STREQUAL "1" AND NOT ARGC GREATER 4)
    file(WRITE ${golden} "${text}\n")
    return()
  endif()
  file(STRINGS ${golden} expected)
  list(LENGTH expected expectedCount)
  list(LENGTH result count)
  if(NOT count EQUAL expectedCount)
    message(FATAL_ERROR "the player logged ${count} lines '${prefix}...', the golden text ${golden} holds "
                        "${expectedCount} (the lines are in ${saved}):\n${text}")
  endif()
  foreach(line expectedLine IN ZIP_LISTS result expected)
    same_line("${line}" "${expectedLine}")
    if(NOT same)
      message(FATAL_ERROR "the line\n  ${line}\ndiffers from the golden\n  ${expectedLine}\n(the lines are in ${saved})")
    endif()
  endforeach()
endfunction()
