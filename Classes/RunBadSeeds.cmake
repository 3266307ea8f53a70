# The player refuses a -random-seed that is no whole number from 0 to 4294967295: exit 2 with the
# error naming the value (or saying none was given), before it reads the bundle (which need not exist here).
#   cmake -DPLAYER=<vexra-player> -P RunBadSeeds.cmake
foreach(seed "abc" "-1" "+5" "4294967296" "12x" " 7" "99999999999999999999999")
  execute_process(COMMAND "${PLAYER}" -bundle /nonexistent-bundle -random-seed "${seed}" -frames 1
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(NOT status EQUAL 2)
    message(FATAL_ERROR "-random-seed \"${seed}\": exit ${status}, not 2\n${out}${err}")
  endif()
  # A value that reads as an option ("-1") leaves the option without one.
  set(expected "-random-seed takes a whole number from 0 to 4294967295, not \"${seed}\"")
  if(seed MATCHES "^-")
    set(expected "-random-seed takes a whole number from 0 to 4294967295, and none was given")
  endif()
  string(FIND "${out}${err}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "-random-seed \"${seed}\": no error naming the value\n${out}${err}")
  endif()
endforeach()
