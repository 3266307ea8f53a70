# expect_in_order(<what> <text> <line>...), for the scripts that run a program and check what it
# printed: fails, naming <what> and showing the text, unless the text holds every line in the
# order given.
function(expect_in_order what text)
  set(rest "${text}")
  foreach(line IN LISTS ARGN)
    string(FIND "${rest}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: the output lacks '${line}' (in this place of the order):\n${text}")
    endif()
    string(LENGTH "${line}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endforeach()
endfunction()
