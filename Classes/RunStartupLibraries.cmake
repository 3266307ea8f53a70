# The player's start on a bundle loads only the shared libraries its first frame uses: run for one
# frame with the dynamic loader listing every object it opens (LD_DEBUG=files), the list must name
# the GL libraries (so the listing worked) and none of the video back end's libraries, which are
# opened when the first clip is, nor the audio decoders', opened when the first sound is.
#   cmake -DPLAYER=<vexra-player> -DBUNDLE=<folder> -DSCREEN=<w>x<h>@<scale> -DWORK=<folder> -P RunStartupLibraries.cmake
cmake_policy(SET CMP0007 NEW)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/sandbox")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "VEXRA_SANDBOX_PATH=${WORK}/sandbox" LD_DEBUG=files
                        "${PLAYER}" -bundle "${BUNDLE}" -frames 1 -screen "${SCREEN}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the player ended with ${status} on ${BUNDLE}\n${out}${err}")
endif()
string(FIND "${out}" "-> ran 1 frames in " ran)
if(ran EQUAL -1)
  message(FATAL_ERROR "the player did not end its first frame on ${BUNDLE}\n${out}")
endif()
# What the loader opened: "file=<soname> [0];  needed by <object>" or "... dynamically loaded by ...".
string(REGEX MATCHALL "file=[^ \t\n]+" opened "${err}")
list(REMOVE_DUPLICATES opened)
if(NOT opened MATCHES "file=libEGL")
  message(FATAL_ERROR "the loader's listing names no EGL library; it was:\n${err}")
endif()
foreach(library libavformat libavcodec libswscale libavutil libsndfile libopenmpt)
  if(opened MATCHES "file=${library}\\.")
    message(FATAL_ERROR "the player loaded ${library} before its first frame on ${BUNDLE}; it loaded: ${opened}")
  endif()
endforeach()
