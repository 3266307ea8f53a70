# Runs the player on fixture data folders written by our serialized-file writer: a folder without
# "globalgamemanagers", one where a directory stands in its place, and a valid one run for a
# number of frames; and the valid one with the audio kit writing its mix to a WAV file.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/missing ${WORK}/directory/globalgamemanagers)

function(run_player folder expected_code expected_text)
  execute_process(COMMAND ${PLAYER} -data ${folder} -frames 5 RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT code EQUAL ${expected_code})
    message(FATAL_ERROR "${folder}: exit code ${code}, expected ${expected_code}\n${out}\n${err}")
  endif()
  string(FIND "${out}" "${expected_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${folder}: output lacks '${expected_text}':\n${out}\n${err}")
  endif()
endfunction()

foreach(kind missing directory)
  run_player(${WORK}/${kind} 1
             "No GlobalGameManagers file was found at ${WORK}/${kind}, quitting player!\n   engine intialization failed\n")
endforeach()

execute_process(COMMAND ${TOOL} player-data ${WORK}/valid RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "player-data: ${err}")
endif()
run_player(${WORK}/valid 0 "-> ran 5 frames")

# The data's audio manager opens the audio kit at start-up: with the WAV writer named, what the
# player mixes while it runs is written there.
file(REMOVE ${WORK}/mix.wav)
execute_process(COMMAND ${CMAKE_COMMAND} -E env VEXRA_AUDIO_WAV=${WORK}/mix.wav ${PLAYER} -data ${WORK}/valid -frames 5
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "audio run: exit code ${code}\n${out}\n${err}")
endif()
if(NOT EXISTS ${WORK}/mix.wav)
  message(FATAL_ERROR "the player wrote no mix to ${WORK}/mix.wav:\n${out}\n${err}")
endif()
# Read as hexadecimal: a text read of the first four bytes came back as "RIFF\n" when the size
# field after them held a 0x0A byte, and that size follows how long the real-time run took.
file(READ ${WORK}/mix.wav header LIMIT 4 HEX)
if(NOT header STREQUAL "52494646")
  message(FATAL_ERROR "${WORK}/mix.wav is not a WAV file")
endif()
