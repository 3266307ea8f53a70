# Runs the player on the animated bundle, written here from its text sources (Samples/AnimatedBundle:
# a cube whose legacy animation loops "Idle", and the sample script Sample.Dancer, which cross-fades
# to "Wave" at frame 30, queues "bow", and logs the pose every frame, the clip events it receives,
# and after the last frame the poses Sample gives at the times frames 10 and 20 passed). In the
# manual display mode the game time moves one display-link tick a frame, so the run is the same
# every time. The dancer's lines must match the golden text, numbers within 1e-5 (they are printed
# with six decimals), and each sampled pose the pose of the frame that passed its time.
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
file(REMOVE_RECURSE ${WORK})
write_bundle(${TOOL} ${SOURCES} ${WORK}/bundle)
execute_process(COMMAND ${PLAYER} -bundle ${WORK}/bundle -frames ${FRAMES} -display-mode manual -nographics
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the player ended with ${code}\n${out}\n${err}")
endif()
refuse_in_log("${out}${err}" "Exception: " "Failed to call AnimationEvent" "Dancer: " "is missing")
refuse_unsettled("${out}${err}")

# The dancer's lines without their "Dancer on 'Cube': " prefix, against the golden text.
compare_with_golden("${out}" "Dancer on 'Cube': " ${GOLDEN} ${WORK}/dancer.txt)
string(REPLACE ";" "\n" text "${lines}")

# Sample at a time a frame passed writes that frame's pose.
set(samples 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^frame [0-9]+ (Idle at .*)$")
    list(APPEND framePoses "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^sample (Idle at .*)$")
    list(APPEND samplePoses "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(LENGTH framePoses frameCount)
list(LENGTH samplePoses sampleCount)
if(NOT frameCount EQUAL 2 OR NOT sampleCount EQUAL 2)
  message(FATAL_ERROR "expected two frame poses and two samples of 'Idle':\n${text}")
endif()
foreach(framePose samplePose IN ZIP_LISTS framePoses samplePoses)
  same_line("${framePose}" "${samplePose}")
  if(NOT same)
    message(FATAL_ERROR "Sample gave\n  ${samplePose}\nwhere the frame had\n  ${framePose}")
  endif()
endforeach()
