# Runs the player on the animator scene, written here from its text sources (Samples/AnimatorBundle:
# the animation tests' generic fixture scene, two characters on the locomotion controller, its
# parameters and layer weights set by the AnimatorDriver script). The player runs once with one job
# worker and once with four ("-job-workers"); each run's per-frame local poses, "OnAnimatorMove"
# root motions and clip events must match the animation tests' goldens of the same scene
# (GOLDEN_PREFIX: Transforms.txt, Moves.txt, Events.txt), numbers within 1e-5.
include(${CMAKE_CURRENT_LIST_DIR}/GoldenLines.cmake)
file(REMOVE_RECURSE ${WORK})
write_bundle(${TOOL} ${SOURCES} ${WORK}/bundle)
foreach(workers 1 4)
  run_player_with_workers(${PLAYER} ${WORK}/bundle ${FRAMES} ${workers} out)
  refuse_in_log("${out}${out_err}" "Exception: " "AnimatorDriver: " "is missing" "has no receiver")
  foreach(log Transforms Moves Events)
    compare_with_golden("${out}" "Animator${log}: " ${GOLDEN_PREFIX}${log}.txt ${WORK}/${log}-${workers}.txt)
  endforeach()
endforeach()
