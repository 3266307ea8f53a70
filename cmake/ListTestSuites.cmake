# Run after a test program links (vexra_test_suites in VexraTargets.cmake): asks PROGRAM for its
# tests and writes OUTPUT, a CTest fragment that sets vexra_suites to "<suite>;<test count>" pairs
# in the program's order. A program that cannot list its tests fails the build.
#   Typed and value-parameterised suites are listed as "Type/0." or "Prefix/Suite.", each test
#   line may carry a "  # GetParam() = ..." comment; only the names before the comments are read.
# A program just linked can still be open for writing in a process forked while the linker wrote
# it, and then cannot be started ("Text file busy"); a few short waits let that process go on.
foreach(attempt RANGE 1 5)
  execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result MATCHES "Text file busy")
    break()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1)
endforeach()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()
# Comments go first: a parameter's printed value may hold anything, list separators included.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;\\\\\"$]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    if(NOT suite STREQUAL "")
      list(APPEND suites "${suite}" ${count})
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(count 0)
  elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(NOT suite STREQUAL "")
  list(APPEND suites "${suite}" ${count})
endif()
file(WRITE "${OUTPUT}.new" "set(vexra_suites [==[${suites}]==])\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
